/*
 * A placeholder page that holds only the shared not-connected panel, worded for a missing product,
 * in a scrolling column. The constructor takes no product, so the page reads the same each time it
 * is opened.
 */
#include "features/marketplace/presentation/product_detail_screen.h"

#include "features/marketplace/presentation/marketplace_not_connected.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

ProductDetailScreen::ProductDetailScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProductDetailScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  column->addWidget(new MarketplaceNotConnected(QStringLiteral("No product selected."),
                                                QStringLiteral("Products open here from the store once it is live.")));
  modulePage(QStringLiteral("Product"), body, nullptr, this);
}

}  // namespace zelk
