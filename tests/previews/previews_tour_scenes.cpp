// The preview screens on the other side of their breakpoints (the route
// pictures show them wide).
#include "core/state/provider_container.h"
#include "features/cinema/presentation/cinema_workspace_screen.h"
#include "features/cinematic_production/presentation/cinematic_production_workspace_screen.h"
#include "features/game/presentation/game_creation_dashboard_screen.h"
#include "features/game/presentation/level_editor_screen.h"
#include "features/world/presentation/world_health_dashboard_screen.h"
#include "features/world/presentation/world_simulation_workspace_screen.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

namespace zelk::testing {
namespace {

struct PreviewTour : TourFixture {
  ProviderContainer providers;
};

const QSize kNarrow(640, 820);

std::vector<TourScene> previewScenes(PreviewTour& tour) {
  ProviderContainer& providers = tour.providers;
  return {
      {"preview-cinema-narrow", [&providers] { return inFrame(new CinemaWorkspaceScreen(providers), kNarrow); }},
      {"preview-cinematic-production-narrow",
       [] { return inFrame(new CinematicProductionWorkspaceScreen([] {}, [] {}), kNarrow); }},
      {"preview-game-creation-narrow", [] { return inFrame(new GameCreationDashboardScreen, kNarrow); }},
      {"preview-level-editor-narrow", [] { return inFrame(new LevelEditorScreen, kNarrow); }},
      {"preview-world-simulation-narrow", [] { return inFrame(new WorldSimulationWorkspaceScreen, kNarrow); }},
      {"preview-world-health-narrow", [] { return inFrame(new WorldHealthDashboardScreen, kNarrow); }},
  };
}

const TourScenes<PreviewTour> scenes("previews", previewScenes);

}  // namespace
}  // namespace zelk::testing
