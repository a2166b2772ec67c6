/*
 * Builds three dashboard cards, each from a child widget handed to DashboardCard with a title and
 * subtitle. The credits card shows constant texts, the plan card reads a snapshot while it is
 * built, and the quick actions card turns the callbacks it is given into rows. The plan card keeps
 * no link to its snapshot here, so new account data needs a new card.
 */
#include "features/account/presentation/account_summary_cards.h"

#include "design_system/zelk_icons.h"
#include "shared/widgets/wrap_layout.h"

#include <QBoxLayout>

namespace zelk::account {

DashboardCard* creditsCard(QWidget* parent) {
  auto* tiles = new QWidget();
  auto* wrap = new WrapLayout(8, 8, tiles);
  wrap->setContentsMargins(0, 0, 0, 0);
  // The tiles appear in array order, so a new pair here is all a further tile needs.
  const std::pair<const char*, const char*> kTiles[] = {{"AI Credits", "Unavailable"},
                                                        {"Render Credits", "Unavailable"},
                                                        {"Cloud Storage", "Local only"},
                                                        {"Team Seats", "Unavailable"}};
  for (const auto& [label, value] : kTiles)
    wrap->addWidget(new MetricTile(QString::fromUtf8(label), QString::fromUtf8(value)));
  return new DashboardCard({.title = QStringLiteral("CREDITS & TOKENS"),
                            .subtitle = QStringLiteral("Live balances from connected services"),
                            .child = tiles},
                           parent);
}

DashboardCard* planSummaryCard(const AccountCloudSnapshot& snapshot, QWidget* parent) {
  auto* child = new QWidget();
  auto* row = new QHBoxLayout(child);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new AccountIcon(ZelkIcons::kPremium, 24, &ZelkPalette::accentBright), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout();
  // Spacing is zero so that the explicit gaps of 4, 8 and 12 below are exact; a layout spacing
  // would add to them.
  column->setSpacing(0);
  column->addWidget(new AccountLabel(snapshot.statusLabel(), metricStyle(), &ZelkPalette::textPrimary));
  column->addSpacing(4);
  column->addWidget(new AccountLabel(snapshot.displayName(), bodyStyle(), &ZelkPalette::textSecondary));
  column->addSpacing(8);
  column->addWidget(new AccountLabel(QStringLiteral("Subscription details are not available locally."), captionStyle(),
                                     &ZelkPalette::textMuted, AccountLabel::Lines::wrap));
  column->addSpacing(12);
  // The badge shows the state of the email sign-in service alone, not of the plan, so the id must
  // match the one the snapshot uses.
  column->addWidget(new ConnectionBadge(snapshot.connectionStateOf(QStringLiteral("email-sign-in"))), 0, Qt::AlignLeft);
  row->addLayout(column, 1);
  return new DashboardCard(
      {.title = QStringLiteral("PLAN"), .subtitle = QStringLiteral("Current account access"), .child = child}, parent);
}

DashboardCard* quickActionsCard(std::function<void()> openAiProviders, std::function<void()> openProjectBackups,
                                QWidget* parent) {
  auto* child = new QWidget();
  auto* column = new QVBoxLayout(child);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The empty action is what keeps this row disabled. The two rows below take over the caller's
  // callbacks by move, so each callback can serve one row only.
  column->addWidget(
      new ActionRow(QStringLiteral("Sync Now"), QStringLiteral("Connect a sync provider to enable this action"), {}));
  column->addWidget(new ActionRow(QStringLiteral("Backup Project"), QStringLiteral("Open local project backups"),
                                  std::move(openProjectBackups)));
  column->addWidget(new ActionRow(QStringLiteral("AI Providers"), QStringLiteral("Connect and test OpenAI or Gemini"),
                                  std::move(openAiProviders)));
  return new DashboardCard({.title = QStringLiteral("QUICK ACTIONS"),
                            .subtitle = QStringLiteral("Available local account actions"),
                            .child = child},
                           parent);
}

}  // namespace zelk::account
