/*
 * Joins a navigation list and a dashboard in one SidePanelLayout. Both parts are built by free
 * functions that keep no state, so the layout can receive them as builders for its side-by-side
 * form, and its last callback can call them again to stack them in a single list.
 */
#include "features/marketplace/presentation/seller_center_screen.h"

#include "design_system/zelk_palette.h"
#include "features/marketplace/presentation/marketplace_not_connected.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Returns a new parentless widget on each call. Its rows are given an icon and a label but no
// action, so they do not switch the dashboard.
QWidget* navigation() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("seller-navigation"));
  auto* list = new QVBoxLayout(box);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  for (const auto& [icon, label] : {std::pair{"marketplace_dashboard", "Dashboard"},
                                    std::pair{"marketplace_inventory_2", "Products"},
                                    std::pair{"marketplace_payments", "Revenue"}}) {
    list->addWidget(listRow(QString::fromUtf8(icon), [](const ZelkPalette& palette) { return palette.accent; },
                            QString::fromUtf8(label)));
  }
  return box;
}

// Returns the scroll area, while the content goes into the column that scrollingColumn sets
// through the pointer.
QWidget* sellerDashboard() {
  QVBoxLayout* column = nullptr;
  QScrollArea* area = scrollingColumn(&column);
  area->setObjectName(QStringLiteral("seller-dashboard"));
  column->addWidget(titleStyleHeading(QStringLiteral("Dashboard")));
  column->addWidget(new MarketplaceNotConnected(
      QStringLiteral("No store connected yet."),
      QStringLiteral("Sales, revenue and your listed products will be counted here once the store is live.")));
  auto* stats = new QWidget;
  auto* wrap = new WrapLayout(12, 12, stats);
  wrap->setContentsMargins(0, 0, 0, 0);
  for (const char* label : {"Sales", "Revenue", "Products"}) {
    auto* box = new QWidget;
    auto* texts = new QVBoxLayout(box);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(sizedLabel(QStringLiteral("—"), 18, 700));
    texts->addWidget(paletteLabel(QString::fromUtf8(label), ZelkTextRole::labelMedium,
                                  [](const ZelkPalette& palette) { return palette.textSecondary; }));
    QWidget* stat = roundedPanel(box, [](const ZelkPalette& palette) { return palette.surface; }, false, 12, 14);
    // The fixed width gives every box the same size whatever its caption. Three boxes and two gaps
    // need 3 × 130 + 2 × 12 = 414 px to stay on one line.
    stat->setFixedWidth(130);
    wrap->addWidget(stat);
  }
  column->addWidget(stats);
  return area;
}

}  // namespace

SellerCenterScreen::SellerCenterScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SellerCenterScreen"));
  // The callback adds the navigation first to keep it above the dashboard. It builds fresh copies,
  // since a widget can sit in only one place at a time.
  auto* body = new SidePanelLayout({kBreakpoint, kSidePanelWidth, navigation, sellerDashboard, [](QVBoxLayout* list) {
                                      list->addWidget(navigation());
                                      list->addWidget(sellerDashboard());
                                    }});
  modulePage(QStringLiteral("Seller Center"), body, nullptr, this);
}

}  // namespace zelk
