/*
 * Puts a fixed menu and a heading into a SidePanelLayout. The same addMenuRows fills the side
 * panel's own box and the list given to the layout's last callback, so both show the same entries
 * in the same order.
 */
#include "features/marketplace/presentation/marketplace_workspace_screen.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The six rows; a tap gives the usual feedback and does nothing else.
void addMenuRows(QVBoxLayout* list) {
  // The icon comes first and the label second; listRow takes them in that order too.
  for (const auto& [icon, label] :
       {std::pair{"marketplace_explore", "Discover"}, std::pair{"marketplace_smart_toy", "AI Agents"},
        std::pair{"marketplace_account_tree", "Workflows"}, std::pair{"marketplace_auto_awesome", "Prompts"},
        std::pair{"marketplace_description", "Templates"}, std::pair{"marketplace_library_books", "My Library"}}) {
    // The card adds no margins of its own, so the spacing around a row comes from listRow and the
    // surrounding list.
    auto* row = new ZelkCard(listRow(QString::fromUtf8(icon), [](const ZelkPalette& palette) { return palette.accent; },
                                     QString::fromUtf8(label)),
                             QMargins(0, 0, 0, 0), [] {});
    row->setObjectName(QStringLiteral("marketplace-menu-row"));
    list->addWidget(row);
  }
}

// Makes a new box on each call, as it is handed over as a function and not as a finished widget.
QWidget* menu() {
  auto* box = new QWidget;
  auto* list = new QVBoxLayout(box);
  list->setContentsMargins(8, 0, 8, 0);
  list->setSpacing(4);
  addMenuRows(list);
  return box;
}

QWidget* discover() {
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->addWidget(titleStyleHeading(QStringLiteral("Discover")), 0, Qt::AlignCenter);
  return area;
}

}  // namespace

MarketplaceWorkspaceScreen::MarketplaceWorkspaceScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MarketplaceWorkspaceScreen"));
  // The callback sets 8 px margins on all sides of a list it is given, while menu() leaves its box
  // without any at the top and bottom.
  auto* body = new SidePanelLayout({kBreakpoint, kSidePanelWidth, menu, discover, [](QVBoxLayout* list) {
                                      list->setContentsMargins(8, 8, 8, 8);
                                      list->setSpacing(4);
                                      addMenuRows(list);
                                    }});
  modulePage(QStringLiteral("Marketplace"), body, nullptr, this);
}

}  // namespace zelk
