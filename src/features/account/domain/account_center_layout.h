#pragma once
// How the account centre adapts to the window: the width tiers and their
// card columns, the wide three-column frame, the desktop and tablet
// navigation forms, and the mobile page above its action bar. All sizes
// are logical pixels; refused arguments throw InvalidArgument.
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace zelk {

class AccountCloudSnapshot;

enum class AccountCenterLayoutTier { wideDesktop, desktop, compactDesktop, tablet, mobile };

struct AccountCenterGridPlan {
  AccountCenterLayoutTier tier;
  QString name;
  int columns;
  bool showsSummaryRail;

  int columnsFor(double width) const;
  double cardWidthFor(double width) const;
};

namespace account_center_layout {
inline constexpr double kCardGap = 11;
inline constexpr double kMinimumCardWidth = 220;
inline constexpr double kPagePaddingX = 17;
inline constexpr double kPagePaddingY = 12;
inline constexpr double kLeftNavigationWidth = 192;
inline constexpr double kCollapsedRailWidth = 52;
inline constexpr double kSummaryWidth = 349;
inline constexpr double kReferenceSummaryWidth = 342;
inline constexpr double kStatusBarHeight = 40;
inline constexpr double kFirstRowMinimum = 430;
inline constexpr double kOtherRowMinimum = 80;
}  // namespace account_center_layout

class AccountCenterResponsiveGrid {
 public:
  // A width that is not finite or is negative throws.
  static AccountCenterGridPlan resolve(double viewportWidth);
  static AccountCenterGridPlan planFor(AccountCenterLayoutTier tier);
};

enum class AccountCenterNavigationMode { leftNavigation, collapsedRail, topNavigation };
enum class AccountCenterSummaryPresentation { drawer, stackedBelow };

struct AccountCenterDesktopTabletLayout {
  AccountCenterNavigationMode navigationMode;
  AccountCenterSummaryPresentation summaryPresentation;
  double navigationWidth;
  double contentWidth;
  double summaryWidth;
};

class AccountCenterDesktopTabletAdaptation {
 public:
  static bool appliesAt(double width);
  static std::optional<AccountCenterDesktopTabletLayout> resolve(double viewportWidth);
};

struct AccountCenterMobileLayout {
  double viewportHeight;
  double safeAreaBottom;
  double contentWidth;
  double actionBarHeight = 52;
  double minimumActionTarget = 44;

  double contentHeight() const;
  bool contentAreaPositive() const { return contentHeight() > 0; }
};

class AccountCenterMobileAdaptation {
 public:
  static bool appliesAt(double width);
  static std::optional<AccountCenterMobileLayout> resolve(double safeAreaBottom, double viewportHeight,
                                                          double viewportWidth);
};

struct AccountCenterFrameLayout {
  double viewportWidth;
  double viewportHeight;
  double navigationWidth;
  double contentWidth;
  double summaryWidth;
  double statusBarHeight;
  double pagePaddingX;
  double pagePaddingY;
  double contentHeight;
  std::array<double, 3> rowHeights;
  double summaryGap;
  bool referenceVisual;

  // Cards per row: the reference frame keeps 3, 5, 5; otherwise each row
  // drops cards until they are at least the minimum card width.
  std::array<int, 3> rowColumns() const;
};

struct AccountCenterStatusBarItem {
  QString label;
  QString value;
  bool operator==(const AccountCenterStatusBarItem&) const = default;
};

class AccountCenterWideDesktopFrame {
 public:
  static bool appliesAt(double width);
  static std::optional<AccountCenterFrameLayout> resolve(double viewportHeight, double viewportWidth);
  static std::optional<AccountCenterFrameLayout> resolveReferenceVisual(double viewportHeight, double viewportWidth);
  // Weighted 351 : 268 : 265 after two gaps; the first row takes from the
  // others, down to 80 each, until it is 430 high.
  static std::array<double, 3> rowHeightsFor(double height);
  static QList<AccountCenterStatusBarItem> statusBarItems(const AccountCloudSnapshot& snapshot);
};

}  // namespace zelk
