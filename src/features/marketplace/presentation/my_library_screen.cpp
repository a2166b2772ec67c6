/*
 * Shows two tabs that differ only in their title and first line. Both pages come from emptyPage,
 * so a change to the icon, the second line or the spacing there reaches both.
 */
#include "features/marketplace/presentation/my_library_screen.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The equal stretches before and after the content hold it in the vertical middle of the page. The
// result has no parent, so the caller has to give it one, which addTab does.
QWidget* emptyPage(const char* text) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  column->addWidget(new ZelkIconView(QStringLiteral("marketplace_inventory_2"), 48,
                                     [](const ZelkPalette& palette) { return palette.textMuted; }),
                    0, Qt::AlignHCenter);
  QLabel* main = styledLabel(QString::fromUtf8(text), ZelkTextRole::titleMedium);
  main->setAlignment(Qt::AlignCenter);
  column->addWidget(main);
  QLabel* line = paletteLabel(QStringLiteral("Items installed from the store will be listed here."),
                              ZelkTextRole::bodyMedium, [](const ZelkPalette& palette) { return palette.textSecondary; });
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  column->addWidget(line);
  column->addStretch(1);
  return page;
}

}  // namespace

MyLibraryScreen::MyLibraryScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MyLibraryScreen"));
  auto* tabs = new QTabWidget;
  tabs->setObjectName(QStringLiteral("my-library-tabs"));
  tabs->setDocumentMode(true);
  // The first tab added becomes the current one, so this order also decides which page opens.
  tabs->addTab(emptyPage("Nothing installed yet."), QStringLiteral("Installed"));
  tabs->addTab(emptyPage("No updates."), QStringLiteral("Updates"));
  modulePage(QStringLiteral("My Library"), tabs, nullptr, this);
}

}  // namespace zelk
