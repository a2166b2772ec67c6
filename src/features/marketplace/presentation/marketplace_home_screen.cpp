/*
 * Stacks the not-connected notice, a heading and a wrapping group of category chips in a scrolling
 * column, then passes it to modulePage. The chips are given no click handler here.
 */
#include "features/marketplace/presentation/marketplace_home_screen.h"

#include "features/marketplace/presentation/marketplace_not_connected.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

MarketplaceHomeScreen::MarketplaceHomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MarketplaceHomeScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  column->addWidget(new MarketplaceNotConnected(
      QStringLiteral("No store connected yet."),
      QStringLiteral("Products will be listed here, with their prices, once the store is live. Nothing can be bought or "
                     "installed until then.")));
  column->addWidget(titleStyleHeading(QStringLiteral("Categories")));
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(8, 8, chips);
  wrap->setContentsMargins(0, 0, 0, 0);
  // The label comes first and the icon second in these pairs. Both are plain C strings, so
  // swapping them still compiles.
  for (const auto& [label, icon] :
       {std::pair{"AI Agents", "marketplace_smart_toy"}, std::pair{"Workflows", "marketplace_account_tree"},
        std::pair{"Prompts", "marketplace_auto_awesome"}, std::pair{"Templates", "marketplace_description"}}) {
    QWidget* category = chip(QString::fromUtf8(label), QString::fromUtf8(icon));
    // All the chips share this name, so a search by name has to ask for the full list to reach
    // more than one.
    category->setObjectName(QStringLiteral("marketplace-category"));
    wrap->addWidget(category);
  }
  column->addWidget(chips);
  modulePage(QStringLiteral("Marketplace"), body, nullptr, this);
}

}  // namespace zelk
