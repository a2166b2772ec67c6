/*
 * Decides from width and height alone which columns the dashboard has and which cards go in them,
 * first sizing the band and then filling the card lists in display order.
 */
#include "features/dashboard/domain/dashboard_layout_plan.h"

#include <algorithm>

namespace zelk {

DashboardLayoutPlan DashboardLayoutPlan::compute(double width, double height) {
  DashboardLayoutPlan plan;
  // A size that is not a number takes the roomier value.
  plan.margin = !(width < 600) ? 20 : 12;
  plan.gap = !(height < 640) ? 16 : 10;
  // At a height of 900 this is (900 - 32 - 48 - 9.6 - 16) * 3 / 5 = 476.64, just tall enough for
  // statistics in the upper group.
  plan.bandHeight = (height - 1.6 * plan.margin - kHeaderHeight - 0.6 * plan.gap - plan.gap) * 3 / 5;
  plan.tall = plan.bandHeight >= 470;

  using enum DashboardCard;
  if (width < 700) {
    plan.narrow = true;
    plan.narrowMiddle = {overview, quickActions};
    return plan;
  }
  plan.sideWidth = width >= 1100 ? std::clamp(0.27 * width, 300.0, 440.0) : std::clamp(0.34 * width, 260.0, 340.0);
  plan.extraWide = width >= 1300;
  plan.aiInSide = !plan.extraWide && plan.bandHeight >= 590;

  if (!plan.aiInSide && (width >= 1100 || plan.bandHeight >= 400)) plan.sideUpper.push_back(overview);
  plan.sideUpper.push_back(quickActions);
  if (plan.aiInSide) plan.sideUpper.push_back(aiActivity);
  const bool statisticsAbove = plan.tall && !plan.aiInSide;
  if (statisticsAbove) plan.sideUpper.push_back(statistics);
  if (!statisticsAbove) plan.sideLower.push_back(statistics);
  plan.sideLower.push_back(storage);

  if (plan.extraWide) {
    // A width of 1300 gives 286, which is raised to 300.
    plan.activityWidth = std::clamp(0.22 * width, 300.0, 400.0);
    plan.activity = {aiActivity, notifications, marketplace, donation};
  }
  return plan;
}

}  // namespace zelk
