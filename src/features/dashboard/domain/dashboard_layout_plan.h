#pragma once
// Where the dashboard puts its cards for a content area of a given size:
// margins, gaps, the columns and which cards each column holds. Pure, so the
// screen and its tests share one set of rules.
#include <vector>

namespace zelk {

enum class DashboardCard {
  hero,
  shelf,
  overview,
  quickActions,
  statistics,
  storage,
  aiActivity,
  notifications,
  marketplace,
  donation,
};

struct DashboardLayoutPlan {
  static constexpr double kHeaderHeight = 48;
  static constexpr double kMaxContentWidth = 1680;

  double margin = 0;
  double gap = 0;
  // The hero's height in the wide layout; drives which cards fit.
  double bandHeight = 0;
  bool narrow = false;
  bool extraWide = false;
  bool tall = false;
  bool aiInSide = false;
  double sideWidth = 0;      // 0 in the narrow layout
  double activityWidth = 0;  // 0 without the activity column
  // The narrow layout's stack between hero and shelf.
  std::vector<DashboardCard> narrowMiddle;
  std::vector<DashboardCard> sideUpper;
  std::vector<DashboardCard> sideLower;
  std::vector<DashboardCard> activity;

  static DashboardLayoutPlan compute(double width, double height);
};

}  // namespace zelk
