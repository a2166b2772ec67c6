/*
 * Shows a fixed page stating that payments are not connected, with two goal cards and an empty
 * supporters list. The texts are literals, and no state is read. The cards are made in a
 * ResponsiveView builder that sets them side by side or stacked; the supporters lines follow in
 * the page column.
 */
#include "features/creator/presentation/donation_dashboard_screen.h"

#include "design_system/zelk_palette.h"
#include "features/creator/presentation/creator_page.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QBoxLayout>
#include <QLabel>

namespace zelk {

DonationDashboardScreen::DonationDashboardScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DonationDashboardScreen"));
  QVBoxLayout* column =
      creatorPageColumn(this, QStringLiteral("DONATION DASHBOARD"), QStringLiteral("Payments not connected"));
  // The builder captures nothing, so it can run again at any time and make a fresh pair of cards.
  column->addWidget(new ResponsiveView(kBreakpoint, [](bool wide) {
    auto* goals = new QWidget;
    auto* box = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, goals);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    for (const auto& [title, value] :
         {std::pair{"Monthly Goal", "Not available"}, std::pair{"Supporters", "0 verified"}}) {
      auto* content = new QWidget;
      auto* texts = new QVBoxLayout(content);
      texts->setContentsMargins(0, 0, 0, 0);
      texts->setSpacing(6);
      texts->addWidget(sizedLabel(QString::fromUtf8(title), 18, 600));
      texts->addWidget(sizedLabel(QString::fromUtf8(value), 15, 600));
      QWidget* card = roundedPanel(content, [](const ZelkPalette& palette) { return palette.surface; }, true, 12, 16);
      // The title goes in unchanged, spaces included: "donation-goal-Monthly Goal".
      card->setObjectName(QStringLiteral("donation-goal-") + QString::fromUtf8(title));
      // Equal stretch gives both cards the same share of spare space.
      box->addWidget(card, 1);
    }
    return goals;
  }, this));
  column->addWidget(sizedLabel(QStringLiteral("Top Supporters"), 18, 600));
  column->addWidget(sizedLabel(QStringLiteral("No verified supporters yet."), 14));
}

}  // namespace zelk
