#include "features/creator/presentation/donation_screen.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "features/creator/presentation/creator_page.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

namespace {

QWidget* donateCard(const char* icon, const char* label) {
  QWidget* card = roundedPanel(iconLabel(QString::fromUtf8(icon), 22,
                                         [](const ZelkPalette& palette) { return palette.accentBright; },
                                         sizedLabel(QString::fromUtf8(label), 14)),
                               [](const ZelkPalette& palette) { return palette.surface; }, true, 12, 16);
  card->setObjectName(QStringLiteral("donate-") + QString::fromUtf8(label));
  card->setFixedWidth(200);
  return card;
}

}  // namespace

DonationScreen::DonationScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DonationScreen"));
  QVBoxLayout* column = creatorPageColumn(this, QStringLiteral("DONATIONS"), QStringLiteral("Support the Creator"));
  column->addWidget(new ResponsiveView(kBreakpoint, [](bool wide) {
    auto* cards = new QWidget;
    QLayout* layout = nullptr;
    if (wide) {
      layout = new WrapLayout(16, 16, cards);
    } else {
      auto* stack = new QVBoxLayout(cards);
      stack->setSpacing(16);
      layout = stack;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [icon, label] :
         {std::pair{"creator_volunteer_activism", "One-time"}, std::pair{"creator_repeat", "Subscription"}}) {
      layout->addWidget(donateCard(icon, label));
    }
    return cards;
  }, this));
  column->addWidget(sizedLabel(QStringLiteral("Payment status"), 18, 600));
  auto* status = new QWidget;
  auto* row = new QHBoxLayout(status);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new ZelkIconView(QStringLiteral("creator_link_off"), 22,
                                  [](const ZelkPalette& palette) { return palette.accentBright; }, status));
  row->addWidget(sizedLabel(QStringLiteral("Payments not connected"), 14), 1);
  QLabel* none = sizedLabel(QStringLiteral("No verified donations yet."), 15, 600);
  none->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(none);
  column->addWidget(roundedPanel(status, [](const ZelkPalette& palette) { return palette.surface; }, true, 12, 16));
}

}  // namespace zelk
