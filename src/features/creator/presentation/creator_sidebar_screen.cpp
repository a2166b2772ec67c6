/*
 * Places a fixed-width panel at the left, holding a brand line above the vertical form of
 * creatorSidebarItems(), and leaves the rest of the page as background.
 */
#include "features/creator/presentation/creator_sidebar_screen.h"

#include "design_system/zelk_palette.h"
#include "features/creator/presentation/creator_sidebar_items.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

CreatorSidebarScreen::CreatorSidebarScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CreatorSidebarScreen"));
  setPaletteBackground(this, [](const ZelkPalette& palette) { return palette.background; });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("creator-sidebar-panel"));
  panel->setFixedWidth(240);
  setPaletteBackground(panel, [](const ZelkPalette& palette) { return palette.surface; });
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 20, 0, 12);
  QLabel* brand = sizedLabel(QStringLiteral("ZELK TALVENOR"), 13, 500,
                             [](const ZelkPalette& palette) { return palette.accent; });
  // font() gives a copy, so the letter spacing takes effect only once the font is set back on the
  // label.
  QFont font = brand->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  brand->setFont(font);
  brand->setContentsMargins(16, 0, 16, 8);
  column->addWidget(brand);
  column->addWidget(creatorSidebarItems(true));
  // Keeps the brand and items at the top of a tall panel.
  column->addStretch(1);
  row->addWidget(panel);
  // Absorbs the width beyond the panel's 240; a page 1000 wide leaves 760 empty.
  row->addStretch(1);
}

}  // namespace zelk
