/*
 * Lists a constant table of status counts as label and value rows beneath a large total. The
 * constructor starts the screen, and buildPage() makes the rows in table order. The numbers are
 * compiled in, so a rebuild shows the same page.
 */
#include "features/cinema/presentation/shot_status_dashboard_screen.h"

#include "shared/widgets/preview/preview_parts.h"

#include <QScrollArea>

namespace zelk {

namespace {

// 126 + 31 + 42 + 15 = 214, the literal heading in buildPage(). Changing a count does not change
// that text, so both need editing together.
constexpr std::pair<const char*, int> kStatuses[] = {
    {"Approved", 126}, {"Review", 31}, {"In Progress", 42}, {"Blocked", 15}};

}  // namespace

ShotStatusDashboardScreen::ShotStatusDashboardScreen(ProviderContainer& providers, QWidget* parent)
    : CinemaPreviewScreen(providers, parent) {
  setObjectName(QStringLiteral("ShotStatusDashboardScreen"));
  start();
}

QWidget* ShotStatusDashboardScreen::buildPage() {
  // The total is fixed text; it happens to be the sum of the counts.
  std::vector<QWidget*> rows{bodyText(QStringLiteral("Total Shots"), secondaryTextRole),
                             heading(QStringLiteral("214"), ZelkTextRole::displaySmall)};
  for (const auto& [status, count] : kStatuses) {
    rows.push_back(labelValueRow(QString::fromUtf8(status), QString::number(count),
                                 {.labelColor = primaryTextRole, .valueRole = ZelkTextRole::titleMedium,
                                  .valueWeight = 600}));
  }
  return buildPreviewPage({QStringLiteral("Shot Status"), scrollingColumn(rows, 8)});
}

}  // namespace zelk
