/*
 * Works out the account centre's page measures from the window size. Widths split at 600 and 1440
 * into a mobile, a desktop and tablet, and a wide frame layout, and a resolver returns nothing for
 * a valid width that belongs to another of them. The grid plan names the tier and its columns, and
 * the desktop and tablet resolver takes its tier from there. One shared rule cuts card columns to
 * keep a minimum card width.
 */
#include "features/account/domain/account_center_layout.h"

#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/invalid_argument.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zelk {

using namespace account_center_layout;

namespace {

// Tries fewer columns until a card is wide enough: 1000 with 5 columns gives (1000 - 44) / 5 =
// 191.2, below 220, and 4 columns give 241.75, so 4 is returned. One column is the floor, even
// when it is narrower than the minimum.
int fittingColumns(double width, int columns) {
  while (columns > 1 && (width - (columns - 1) * kCardGap) / columns < kMinimumCardWidth) --columns;
  return columns;
}

QString numberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

std::optional<AccountCenterFrameLayout> frame(double height, double width, bool reference) {
  // This comes before the width test because NaN < 1440 is false and would pass it. It also
  // ensures a height of at least 0, which std::clamp below needs for its bounds to be in order.
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
    throw InvalidArgument(QStringLiteral("viewport"), QStringLiteral("viewport must be finite and non-negative (got ") +
                                                          numberText(width) + QStringLiteral(" x ") +
                                                          numberText(height) + QLatin1Char(')'));
  }
  if (width < 1440) return std::nullopt;
  const double padded = width - 2 * kPagePaddingX;
  // At 1920 the ordinary frame keeps 1920 - 34 - 192 - 349 = 1345. The reference frame has no
  // navigation column but a gap of 19, which leaves 1525.
  const double content = reference ? width - 2 * kPagePaddingX - kReferenceSummaryWidth - 19
                                   : width - 2 * kPagePaddingX - kLeftNavigationWidth - kSummaryWidth;
  // 51 is the status bar and one card gap.
  const double contentHeight = std::max(0.0, std::clamp(height - 51, 0.0, height) - 2 * kPagePaddingY);
  // Values are matched to members by position, and nearly all are doubles, so a swapped pair would
  // still compile.
  return AccountCenterFrameLayout{width,
                                  height,
                                  reference ? 0 : kLeftNavigationWidth,
                                  std::clamp(content, 0.0, padded),
                                  reference ? kReferenceSummaryWidth : kSummaryWidth,
                                  kStatusBarHeight,
                                  kPagePaddingX,
                                  kPagePaddingY,
                                  contentHeight,
                                  AccountCenterWideDesktopFrame::rowHeightsFor(contentHeight),
                                  reference ? 19.0 : 0.0,
                                  reference};
}

}  // namespace

int AccountCenterGridPlan::columnsFor(double width) const {
  if (!std::isfinite(width) || width <= 0) return 1;
  return fittingColumns(width, columns);
}

// A width of 1000 with three columns gives (1000 - 22) / 3 = 326. A zero, negative or non-finite
// width counts as one column and comes back unchanged.
double AccountCenterGridPlan::cardWidthFor(double width) const {
  const int c = columnsFor(width);
  return (width - (c - 1) * kCardGap) / c;
}

AccountCenterGridPlan AccountCenterResponsiveGrid::planFor(AccountCenterLayoutTier tier) {
  switch (tier) {
    case AccountCenterLayoutTier::wideDesktop:
      return {tier, QStringLiteral("wide_desktop"), 3, true};
    case AccountCenterLayoutTier::desktop:
      return {tier, QStringLiteral("desktop"), 3, false};
    case AccountCenterLayoutTier::compactDesktop:
      return {tier, QStringLiteral("compact_desktop"), 2, false};
    case AccountCenterLayoutTier::tablet:
      return {tier, QStringLiteral("tablet"), 2, false};
    case AccountCenterLayoutTier::mobile:
      break;
  }
  return {AccountCenterLayoutTier::mobile, QStringLiteral("mobile"), 1, false};
}

AccountCenterGridPlan AccountCenterResponsiveGrid::resolve(double viewportWidth) {
  if (!std::isfinite(viewportWidth) || viewportWidth < 0) {
    throw InvalidArgument(QStringLiteral("viewportWidth"), QStringLiteral("must be a finite viewport width"));
  }
  using T = AccountCenterLayoutTier;
  // The limits are tested from the top down, so each is the inclusive lower bound of its tier:
  // 1180 is desktop, 1179.5 compact desktop.
  if (viewportWidth >= 1440) return planFor(T::wideDesktop);
  if (viewportWidth >= 1180) return planFor(T::desktop);
  if (viewportWidth >= 900) return planFor(T::compactDesktop);
  if (viewportWidth >= 600) return planFor(T::tablet);
  return planFor(T::mobile);
}

bool AccountCenterDesktopTabletAdaptation::appliesAt(double width) {
  // The bounds have to match the 600 and 1440 limits of the grid, the mobile check and the wide
  // frame check, or a width would get two layouts or none.
  return std::isfinite(width) && width >= 600 && width < 1440;
}

std::optional<AccountCenterDesktopTabletLayout> AccountCenterDesktopTabletAdaptation::resolve(double viewportWidth) {
  // A NaN, infinite or negative width yields nothing here, so the grid's resolve below is not
  // reached with a width it refuses.
  if (!appliesAt(viewportWidth)) return std::nullopt;
  using M = AccountCenterNavigationMode;
  using S = AccountCenterSummaryPresentation;
  // These starting values are the tablet form, which the default branch keeps.
  M mode = M::topNavigation;
  S summary = S::stackedBelow;
  double navigation = 0;
  switch (AccountCenterResponsiveGrid::resolve(viewportWidth).tier) {
    case AccountCenterLayoutTier::desktop:
      mode = M::leftNavigation;
      summary = S::drawer;
      navigation = kLeftNavigationWidth;
      break;
    case AccountCenterLayoutTier::compactDesktop:
      mode = M::collapsedRail;
      navigation = kCollapsedRailWidth;
      break;
    default:
      break;
  }
  // The summary's width is not taken off: 1200 leaves 1200 - 34 - 192 = 974.
  const double content = std::clamp(viewportWidth - 2 * kPagePaddingX - navigation, 0.0, viewportWidth);
  return AccountCenterDesktopTabletLayout{mode, summary, navigation, content, kSummaryWidth};
}

double AccountCenterMobileLayout::contentHeight() const {
  return std::max(0.0, viewportHeight - 2 * kPagePaddingY - (actionBarHeight + safeAreaBottom));
}

bool AccountCenterMobileAdaptation::appliesAt(double width) {
  return std::isfinite(width) && width >= 0 && width < 600;
}

std::optional<AccountCenterMobileLayout> AccountCenterMobileAdaptation::resolve(double safeAreaBottom,
                                                                                double viewportHeight,
                                                                                double viewportWidth) {
  if (!std::isfinite(viewportWidth) || viewportWidth < 0) {
    throw InvalidArgument(QStringLiteral("viewportWidth"),
                          QStringLiteral("must be a finite non-negative viewport width"));
  }
  if (!std::isfinite(viewportHeight) || viewportHeight <= 0) {
    throw InvalidArgument(QStringLiteral("viewportHeight"),
                          QStringLiteral("must be a finite positive viewport height"));
  }
  if (!std::isfinite(safeAreaBottom) || safeAreaBottom < 0) {
    throw InvalidArgument(QStringLiteral("safeAreaBottom"),
                          QStringLiteral("must be a finite non-negative safe area inset"));
  }
  // The tier is checked only now, so a bad height or inset throws even for a width outside the
  // mobile range.
  if (viewportWidth >= 600) return std::nullopt;
  const double content = viewportWidth - 2 * kPagePaddingX;
  if (content <= 0) {
    throw InvalidArgument(QStringLiteral("viewportWidth"),
                          QStringLiteral("must leave room for page padding on both sides"));
  }
  // The action bar height keeps its default of 52, so with 24 of padding the height must exceed 76
  // plus the inset.
  AccountCenterMobileLayout layout{viewportHeight, safeAreaBottom, content};
  if (!layout.contentAreaPositive()) {
    throw InvalidArgument(QStringLiteral("viewportHeight"),
                          QStringLiteral("must stay taller than the action bar plus page padding"));
  }
  return layout;
}

std::array<int, 3> AccountCenterFrameLayout::rowColumns() const {
  static constexpr std::array<int, 3> kCards{3, 5, 5};
  if (referenceVisual) return kCards;
  // A content width of 865, from a 1440 window, gives 3, 3, 3; one of 1345 gives 3, 5, 5.
  return {fittingColumns(contentWidth, kCards[0]), fittingColumns(contentWidth, kCards[1]),
          fittingColumns(contentWidth, kCards[2])};
}

bool AccountCenterWideDesktopFrame::appliesAt(double width) { return std::isfinite(width) && width >= 1440; }

std::optional<AccountCenterFrameLayout> AccountCenterWideDesktopFrame::resolve(double viewportHeight,
                                                                               double viewportWidth) {
  return frame(viewportHeight, viewportWidth, false);
}

std::optional<AccountCenterFrameLayout> AccountCenterWideDesktopFrame::resolveReferenceVisual(double viewportHeight,
                                                                                              double viewportWidth) {
  return frame(viewportHeight, viewportWidth, true);
}

std::array<double, 3> AccountCenterWideDesktopFrame::rowHeightsFor(double height) {
  if (!(height > 0)) return {0, 0, 0};
  const double usable = std::clamp(height - 2 * kCardGap, 0.0, height);
  std::array<double, 3> rows{351 * usable / 884, 268 * usable / 884, 265 * usable / 884};
  // At a height of 906 the rows start at 351, 268 and 265. The first lacks 79, so the others give
  // 39.5 each and the result is 430, 228.5 and 225.5.
  if (rows[0] < kFirstRowMinimum) {
    // The inner minimum makes the spare 0, not negative, for a row already below 80.
    const double spare2 = rows[1] - std::min(rows[1], kOtherRowMinimum);
    const double spare3 = rows[2] - std::min(rows[2], kOtherRowMinimum);
    const double wanted = std::min(spare2 + spare3, kFirstRowMinimum - rows[0]);
    double taken = 0;
    for (int i = 1; i <= 2; ++i) {
      const double floor = std::min(rows[i], kOtherRowMinimum);
      const double lowered = std::max(floor, rows[i] - wanted / 2);
      taken += rows[i] - lowered;
      rows[i] = lowered;
    }
    // Adding what was really given up, not what was wanted, keeps the sum of the rows unchanged.
    rows[0] += taken;
  }
  return rows;
}

QList<AccountCenterStatusBarItem> AccountCenterWideDesktopFrame::statusBarItems(const AccountCloudSnapshot& snapshot) {
  int connected = 0;
  bool remote = false;
  for (const AccountCloudService& service : snapshot.services()) {
    if (service.state != AccountCloudConnectionState::connected) continue;
    ++connected;
    // Only connected services get this far, so a storage service that is not connected does not
    // count as remote, nor does a connected one of another group.
    remote = remote || service.group == AccountCloudServiceGroup::cloudStorage ||
             service.group == AccountCloudServiceGroup::sync;
  }
  return {
      {QStringLiteral("Mode"), snapshot.statusLabel()},
      {QStringLiteral("Services"), QString::number(connected) + QStringLiteral(" of ") +
                                       QString::number(snapshot.services().size()) + QStringLiteral(" connected")},
      {QStringLiteral("Remote"), remote ? QStringLiteral("Provider connected") : QStringLiteral("Local data only")}};
}

}  // namespace zelk
