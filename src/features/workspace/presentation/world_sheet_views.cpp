/*
 * Builds plain read-only pages for factions, lore entries and eras, all through sheet(), which
 * stacks a kind label, a title and an optional paragraph. eraSheet adds a row of buttons, one per
 * era, that report the chosen era's id. plainWorldSheetViews bundles the builders as callables;
 * each page is returned without a parent, so the caller has to take ownership.
 */
#include "features/workspace/presentation/world_sheet_views.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "features/projects/presentation/themed_label.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// ThemedLabel takes its colour as a function of the palette, not as a fixed QColor, so these are
// passed by name.
QColor primaryOf(const ZelkPalette& p) { return p.textPrimary; }
QColor mutedOf(const ZelkPalette& p) { return p.textMuted; }
QColor accentOf(const ZelkPalette& p) { return accentText(p); }

// A sheet: kind over the name, then its text; the caller adds below.
QWidget* sheet(const QString& kind, const QString& name, const QString& text, QVBoxLayout** body = nullptr) {
  auto* page = new QWidget;
  page->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(page, QStringLiteral("surface"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(8);
  layout->addWidget(new ThemedLabel(kind.toUpper(), 11, QFont::DemiBold, accentOf, page));
  auto* title = new ThemedLabel(name, 26, QFont::Bold, primaryOf, page);
  title->setWordWrap(true);
  layout->addWidget(title);
  if (!text.trimmed().isEmpty()) {
    auto* paragraph = new ThemedLabel(text.trimmed(), 14, QFont::Normal, mutedOf, page);
    paragraph->setWordWrap(true);
    layout->addWidget(paragraph);
  }
  // Handed out before the stretch is added, but used after it: a caller that wants its content
  // under the text must insert it at count() - 1.
  if (body != nullptr) *body = layout;
  layout->addStretch(1);
  return page;
}

QWidget* eraSheet(const TimelineEraModel& era, const std::vector<TimelineEraModel>& eras,
                  std::function<void(QString)> onEra) {
  QVBoxLayout* layout = nullptr;
  QString span;
  // One label is enough: a start of "100" with no end gives "100 – ". The span stays empty only
  // when neither is set. If the description is empty, sheet() trims the line break that is left at
  // the end.
  if (era.startLabel || era.endLabel) span = era.startLabel.value_or(QString()) + QStringLiteral(" – ") + era.endLabel.value_or(QString());
  QWidget* page = sheet(QStringLiteral("Era"), era.name, span.isEmpty() ? era.description : span + QLatin1Char('\n') + era.description, &layout);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  for (const TimelineEraModel& other : eras) {
    auto* chip = new QPushButton(other.name, page);
    chip->setObjectName(QStringLiteral("era-sheet-choice-") + other.id);
    chip->setCheckable(true);
    chip->setChecked(other.id == era.id);
    if (other.id == era.id) setButtonVariant(chip, QStringLiteral("filled"));
    // Copied for the handler, which can run long after the caller's list of eras is gone.
    const QString id = other.id;
    QObject::connect(chip, &QPushButton::clicked, page, [onEra, id] {
      if (onEra) onEra(id);
    });
    row->addWidget(chip);
  }
  row->addStretch(1);
  layout->insertLayout(layout->count() - 1, row);
  return page;
}

}  // namespace

WorldSheetViews plainWorldSheetViews() {
  WorldSheetViews views;
  views.faction = [](const QString&, const QString& name) { return sheet(QStringLiteral("Faction"), name, {}); };
  views.lore = [](const LoreEntityRef& entry) { return sheet(entry.kind, entry.name, entry.summary); };
  views.timeline = eraSheet;
  return views;
}

}  // namespace zelk
