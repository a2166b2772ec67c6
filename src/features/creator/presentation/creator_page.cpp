/*
 * Paints the page background, puts a scroll area over the whole page and starts its column with
 * the heading and line, so callers append below them.
 */
#include "features/creator/presentation/creator_page.h"

#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

QVBoxLayout* creatorPageColumn(QWidget* page, const QString& heading, const QString& line) {
  setPaletteBackground(page, [](const ZelkPalette& palette) { return palette.background; });
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* column = nullptr;
  QScrollArea* scroll = scrollingColumn(&column, 24, 16);
  // The viewport and the widget inside it would otherwise paint their own background over the
  // page's.
  scroll->viewport()->setAutoFillBackground(false);
  scroll->widget()->setAutoFillBackground(false);
  layout->addWidget(scroll);
  column->addWidget(sizedLabel(heading, 26, 700));
  column->addWidget(sizedLabel(line, 14, 400, [](const ZelkPalette& palette) { return palette.textSecondary; }));
  return column;
}

}  // namespace zelk
