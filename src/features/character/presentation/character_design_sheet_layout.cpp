/*
 * Lays out up to five parts in one or two columns and builds them one by one from a queue. The
 * constructor fills the queue and arranges a still empty sheet; each buildNext() then takes one
 * entry, stores its widget in m_parts and arranges again. Resizes and theme changes go through
 * arrange() too, which works with whatever parts exist so far, so it may be called at any stage.
 */
#include "features/character/presentation/character_design_sheet_layout.h"

#include "design_system/zelk_text_scale.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

bool characterDesignSheetIsWide(double width, double textScale, const CharacterDesignSheetLayoutSpec& spec) {
  // Both limits are inclusive: a scale of 1.5 gives 14 * 1.5 = 21 and keeps two columns, while 1.6
  // gives 22.4 and forces one column at any width.
  return width >= spec.twoColumnWidth && 14.0 * textScale <= 21.0;
}

CharacterDesignSheetLayout::CharacterDesignSheetLayout(Build identityPart, Build turnaroundPart, Build traitsPart,
                                                       Build portraitPart, Build closeUpPart,
                                                       CharacterDesignSheetLayoutSpec spec, QWidget* parent)
    : QWidget(parent), m_spec(spec) {
  setObjectName(QStringLiteral("character-design-sheet"));
  // This order is the build order, and differs from both the parameters and the enum; an empty
  // builder is left out, so its slot stays null.
  for (auto& [part, build] : {std::pair{identity, std::move(identityPart)}, std::pair{portrait, std::move(portraitPart)},
                              std::pair{turnaround, std::move(turnaroundPart)}, std::pair{traits, std::move(traitsPart)},
                              std::pair{closeUp, std::move(closeUpPart)}}) {
    if (build) m_pending.emplace_back(part, build);
  }
  arrange(false);
  // A theme change can alter the text scale without any resize, so the column choice is checked
  // again here.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    const bool wide = characterDesignSheetIsWide(width(), zelkTextScale(), m_spec);
    if (wide != m_twoColumns) arrange(wide);
  });
  // Tied to the sheet: once it is gone, nothing more is built.
  if (!m_pending.empty()) QTimer::singleShot(0, this, &CharacterDesignSheetLayout::buildNext);
}

void CharacterDesignSheetLayout::take(Part part, const Build& build) {
  QWidget* view = build ? build() : nullptr;
  if (view != nullptr) view->setParent(this);
  m_parts[part] = view;
}

void CharacterDesignSheetLayout::buildNext() {
  if (m_pending.empty()) return;
  const auto [part, build] = std::move(m_pending.front());
  // The entry leaves the queue before its builder runs, so isComplete() is already true while the
  // last part is being built.
  m_pending.erase(m_pending.begin());
  take(part, build);
  arrange(m_twoColumns);
  // Shown in this turn, not in the next one the layout would wait for.
  if (m_parts[part] != nullptr && isVisible()) m_parts[part]->show();
  if (!m_pending.empty()) QTimer::singleShot(0, this, &CharacterDesignSheetLayout::buildNext);
}

void CharacterDesignSheetLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = characterDesignSheetIsWide(event->size().width(), zelkTextScale(), m_spec);
  if (wide != m_twoColumns || !m_arranged) arrange(wide);
}

void CharacterDesignSheetLayout::arrange(bool twoColumns) {
  m_twoColumns = twoColumns;
  m_arranged = true;
  // A widget accepts no second layout, so the old one goes first. Its widgets remain children of
  // the sheet and are placed again below.
  delete layout();
  const int gap = qRound(m_spec.itemGap);
  const auto column = [gap](std::initializer_list<QWidget*> items) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    for (QWidget* item : items) {
      if (item != nullptr) box->addWidget(item);
    }
    // The stretch takes up spare height, so the items stay at the top instead of spreading out.
    box->addStretch(1);
    return box;
  };
  if (!twoColumns) {
    auto* one = column({m_parts[identity], m_parts[portrait], m_parts[closeUp], m_parts[turnaround], m_parts[traits]});
    setLayout(one);
    return;
  }
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(qRound(m_spec.columnGap));
  row->addLayout(column({m_parts[identity], m_parts[turnaround], m_parts[traits]}), m_spec.leftFlex);
  row->addLayout(column({m_parts[portrait], m_parts[closeUp]}), m_spec.rightFlex);
  setLayout(row);
}

}  // namespace zelk
