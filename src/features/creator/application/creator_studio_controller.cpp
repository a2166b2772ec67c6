/*
 * Fills the sample state with fixed figures, giving values to all three optional ones.
 */
#include "features/creator/application/creator_studio_controller.h"

namespace zelk {

CreatorStudioState CreatorStudioState::sample() {
  CreatorMetrics metrics;
  metrics.activeProjects = 12;
  metrics.publishedWorks = 3;
  metrics.portfolioViews = 1200;
  metrics.followers = 48;
  metrics.collaborations = 2;
  metrics.assetSales = 17;
  metrics.aiUsagePercent = 86;
  // Just under 1.8 times 1024 cubed, so storageLabel() gives "1.8 GB".
  metrics.storageBytes = 1'932'735'283;
  return {metrics, CreatorWorkspaceSection::myProjects};
}

}  // namespace zelk
