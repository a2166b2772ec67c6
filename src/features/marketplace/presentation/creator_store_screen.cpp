/*
 * Lays out the creator's page from top to bottom: the notice that no store is connected, a row of
 * figure badges, and a products heading with an empty-state line. Everything is fixed text put
 * together in the constructor, and the screen holds no state to refresh.
 */
#include "features/marketplace/presentation/creator_store_screen.h"

#include "design_system/zelk_palette.h"
#include "features/marketplace/presentation/marketplace_not_connected.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

CreatorStoreScreen::CreatorStoreScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CreatorStoreScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  column->addWidget(new MarketplaceNotConnected(
      QStringLiteral("No store connected yet."),
      QStringLiteral("Your store, its products, followers and rating will appear here once the store is live.")));
  auto* badges = new QHBoxLayout;
  badges->setSpacing(12);
  // Adding a label here adds a badge. The value and its caption are centred separately, because
  // each label aligns only its own text.
  for (const char* label : {"Products", "Followers", "Rating"}) {
    auto* badge = new QWidget;
    auto* texts = new QVBoxLayout(badge);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    QLabel* value = sizedLabel(QStringLiteral("—"), 18, 700);
    value->setAlignment(Qt::AlignCenter);
    QLabel* name = paletteLabel(QString::fromUtf8(label), ZelkTextRole::labelMedium,
                                [](const ZelkPalette& palette) { return palette.textSecondary; });
    name->setAlignment(Qt::AlignCenter);
    texts->addWidget(value);
    texts->addWidget(name);
    // The equal stretch of 1 lets the badges share the row's width evenly, whatever the length of
    // their captions. The colour is passed as a function of the palette, not as a fixed value.
    badges->addWidget(roundedPanel(badge, [](const ZelkPalette& palette) { return palette.surface; }, false, 12, 14),
                      1);
  }
  column->addLayout(badges);
  column->addWidget(titleStyleHeading(QStringLiteral("Products")));
  column->addWidget(paletteLabel(QStringLiteral("No products yet."), ZelkTextRole::bodyMedium,
                                 [](const ZelkPalette& palette) { return palette.textSecondary; }));
  modulePage(QStringLiteral("Creator Store"), body, nullptr, this);
}

}  // namespace zelk
