// The creator, support and marketplace screens, each on both sides of its
// breakpoint.
#include "core/state/provider_container.h"
#include "features/creator/application/creator_studio_controller.h"
#include "features/creator/presentation/ai_studio_screen.h"
#include "features/creator/presentation/creator_dashboard_screen.h"
#include "features/creator/presentation/creator_sidebar_screen.h"
#include "features/creator/presentation/creator_workspace_screen.h"
#include "features/creator/presentation/dashboard_metrics_screen.h"
#include "features/creator/presentation/donation_dashboard_screen.h"
#include "features/creator/presentation/donation_screen.h"
#include "features/creator/presentation/final_creator_dashboard_screen.h"
#include "features/creator/presentation/mobile_navigation_screen.h"
#include "features/creator/presentation/portfolio_builder_screen.h"
#include "features/marketplace/presentation/agent_permission_screen.h"
#include "features/marketplace/presentation/create_product_wizard_screen.h"
#include "features/marketplace/presentation/creator_store_screen.h"
#include "features/marketplace/presentation/marketplace_home_screen.h"
#include "features/marketplace/presentation/marketplace_workspace_screen.h"
#include "features/marketplace/presentation/my_library_screen.h"
#include "features/marketplace/presentation/product_detail_screen.h"
#include "features/marketplace/presentation/seller_center_screen.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

#include <QPushButton>

namespace zelk::testing {
namespace {

// Lists the tour scenes for these screens and hands the list over under the name
// "creator_modules". creatorScenes() appends one entry per picture: creatorSized() makes a single
// scene, and creatorBothSides() makes a pair through it. Each scene is a name and a closure, and
// the screen is created only when that closure runs. Some closures refer to the two provider
// containers of this fixture, so the CreatorTour has to outlive the scenes listed from it.
struct CreatorTour : TourFixture {
  ProviderContainer providers;
  // Overrides the studio provider with a controller constructed with true, while `providers` keeps
  // the default one. The metrics screen is pictured from both containers, so the two differ only
  // in this controller.
  ProviderContainer sample{
      {creatorStudioProvider.overrideWith([] { return std::make_shared<CreatorStudioController>(true); })}};
};

// The closure keeps its own copy of `make`, so a lambda passed as a temporary still exists when
// the scene is built later. Whatever that lambda captured by reference is not copied and must
// still be alive then.
template <typename Make>
TourScene creatorSized(const char* name, Make make, int width, int height = 640) {
  return {QString::fromUtf8(name), [make, width, height] { return inFrame(make(), QSize(width, height)); }};
}

// The scenes "<name>-<narrow>" and "<name>-<wide>".
template <typename Make>
void creatorBothSides(std::vector<TourScene>& scenes, const char* name, Make make, int breakpoint, int height = 640) {
  // The pair is the last width below the breakpoint and the first one at it: 700 gives
  // "creator-workspace-699" and "creator-workspace-700".
  for (const int width : {breakpoint - 1, breakpoint}) {
    // The byte array behind constData() lives until the end of this statement, and creatorSized()
    // has copied the characters into a QString by then.
    scenes.push_back(creatorSized((QString::fromUtf8(name) + QLatin1Char('-') + QString::number(width)).toUtf8().constData(),
                           make, width, height));
  }
}

std::vector<TourScene> creatorScenes(CreatorTour& tour) {
  // Lambdas that capture these references by reference are bound to the fixture's containers, not
  // to local variables, so they stay usable after this function returns.
  ProviderContainer& providers = tour.providers;
  ProviderContainer& sample = tour.sample;
  std::vector<TourScene> scenes;
  creatorBothSides(scenes, "creator-workspace", [&providers] { return new CreatorWorkspaceScreen(providers); }, 700);
  creatorBothSides(scenes, "creator-metrics", [&providers] { return new DashboardMetricsScreen(providers); }, 700);
  creatorBothSides(scenes, "creator-metrics-sample", [&sample] { return new DashboardMetricsScreen(sample); }, 700);
  creatorBothSides(scenes, "portfolio-builder", [] { return new PortfolioBuilderScreen; }, 700);
  creatorBothSides(scenes, "creator-dashboard", [] { return new CreatorDashboardScreen; }, 900, 760);
  creatorBothSides(scenes, "creator-overview", [] { return new FinalCreatorDashboardScreen; }, 900);
  creatorBothSides(scenes, "creator-ai-studio", [] { return new AiStudioScreen; }, 900, 1100);
  scenes.push_back(creatorSized("creator-sidebar", [] { return new CreatorSidebarScreen; }, 900));
  scenes.push_back(creatorSized("mobile-navigation", [] { return new MobileNavigationScreen; }, 420, 720));
  // The screen is switched to index 3 before it is returned, so the frame receives it already in
  // that state.
  scenes.push_back(creatorSized("mobile-navigation-ai", [] {
    auto* screen = new MobileNavigationScreen;
    screen->select(3);
    return screen;
  }, 420, 720));
  creatorBothSides(scenes, "donation", [] { return new DonationScreen; }, 900);
  creatorBothSides(scenes, "donation-dashboard", [] { return new DonationDashboardScreen; }, 900);
  scenes.push_back(creatorSized("marketplace", [] { return new MarketplaceHomeScreen; }, 900));
  creatorBothSides(scenes, "marketplace-workspace", [] { return new MarketplaceWorkspaceScreen; }, 900);
  // A third width beside the pair at 899 and 900. The suffix is written by hand in the form
  // creatorBothSides() produces, and scene names need to stay distinct.
  scenes.push_back(creatorSized("marketplace-workspace-700", [] { return new MarketplaceWorkspaceScreen; }, 700));
  scenes.push_back(creatorSized("product-detail", [] { return new ProductDetailScreen; }, 900));
  scenes.push_back(creatorSized("my-library", [] { return new MyLibraryScreen; }, 900));
  scenes.push_back(creatorSized("creator-store", [] { return new CreatorStoreScreen; }, 900));
  creatorBothSides(scenes, "seller-center", [] { return new SellerCenterScreen; }, 700);
  scenes.push_back(creatorSized("create-product", [] { return new CreateProductWizardScreen; }, 900));
  scenes.push_back(creatorSized("create-product-review", [] {
    auto* screen = new CreateProductWizardScreen;
    // The button is looked up again for each press, so the loop does not depend on one button
    // object surviving a change of step. click() does nothing on a disabled button, so the steps
    // must be passable with their initial contents.
    for (int press = 0; press < 3; ++press) screen->findChild<QPushButton*>(QStringLiteral("product-next"))->click();
    return screen;
  }, 900));
  scenes.push_back(creatorSized("agent-permissions", [] { return new AgentPermissionScreen; }, 900));
  return scenes;
}

// Constructed during static initialisation. creatorScenes is passed as a function, because listing
// the scenes needs a CreatorTour to refer to.
const TourScenes<CreatorTour> creatorTourScenes("creator_modules", creatorScenes);

}  // namespace
}  // namespace zelk::testing
