#include "features/character/presentation/character_design_sheet_layout.h"

#include "design_system/zelk_text_scale.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zelk {

bool characterDesignSheetIsWide(double width, double textScale, const CharacterDesignSheetLayoutSpec& spec) {
  return width >= spec.twoColumnWidth && 14.0 * textScale <= 21.0;
}

CharacterDesignSheetLayout::CharacterDesignSheetLayout(QWidget* identity, QWidget* turnaround, QWidget* traits,
                                                       QWidget* portrait, QWidget* closeUp,
                                                       CharacterDesignSheetLayoutSpec spec, QWidget* parent)
    : QWidget(parent),
      m_identity(identity),
      m_turnaround(turnaround),
      m_traits(traits),
      m_portrait(portrait),
      m_closeUp(closeUp),
      m_spec(spec) {
  setObjectName(QStringLiteral("character-design-sheet"));
  for (QWidget* item : {m_identity, m_turnaround, m_traits, m_portrait, m_closeUp}) {
    if (item != nullptr) item->setParent(this);
  }
  arrange(false);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    const bool wide = characterDesignSheetIsWide(width(), zelkTextScale(), m_spec);
    if (wide != m_twoColumns) arrange(wide);
  });
}

void CharacterDesignSheetLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = characterDesignSheetIsWide(event->size().width(), zelkTextScale(), m_spec);
  if (wide != m_twoColumns || !m_arranged) arrange(wide);
}

void CharacterDesignSheetLayout::arrange(bool twoColumns) {
  m_twoColumns = twoColumns;
  m_arranged = true;
  delete layout();
  const int gap = qRound(m_spec.itemGap);
  const auto column = [gap](std::initializer_list<QWidget*> items) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    for (QWidget* item : items) {
      if (item != nullptr) box->addWidget(item);
    }
    box->addStretch(1);
    return box;
  };
  if (!twoColumns) {
    auto* one = column({m_identity, m_portrait, m_closeUp, m_turnaround, m_traits});
    setLayout(one);
    return;
  }
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(qRound(m_spec.columnGap));
  row->addLayout(column({m_identity, m_turnaround, m_traits}), m_spec.leftFlex);
  row->addLayout(column({m_portrait, m_closeUp}), m_spec.rightFlex);
  setLayout(row);
}

}  // namespace zelk
