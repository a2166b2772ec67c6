/*
 * Maps preview module ids to screen builders through a table that is filled once and then only
 * read. Looking up an id copies its builder out of the table; no screen exists until that builder
 * is called with a context and a parent. The cinema screens are constructed over the app's
 * provider container and fall back to a placeholder page without one. The game, multiverse and
 * world screens take only a parent, so they open the same way with or without providers.
 */
#include "app/modules/preview_module_screens.h"

#include "app/router/not_built_yet_page.h"
#include "features/cinema/presentation/animatic_preview_screen.h"
#include "features/cinema/presentation/branch_preview_screen.h"
#include "features/cinema/presentation/cinema_workspace_screen.h"
#include "features/cinema/presentation/cinematic_continuity_checker_screen.h"
#include "features/cinema/presentation/performance_preview_screen.h"
#include "features/cinema/presentation/preview_modes_screen.h"
#include "features/cinema/presentation/shot_status_dashboard_screen.h"
#include "features/game/presentation/game_creation_dashboard_screen.h"
#include "features/game/presentation/hud_designer_screen.h"
#include "features/game/presentation/level_editor_screen.h"
#include "features/multiverse/presentation/create_universe_wizard_screen.h"
#include "features/multiverse/presentation/merge_preview_screen.h"
#include "features/multiverse/presentation/multiverse_graph_screen.h"
#include "features/multiverse/presentation/multiverse_workspace_screen.h"
#include "features/multiverse/presentation/portability_wizard_screen.h"
#include "features/multiverse/presentation/universe_switcher_screen.h"
#include "features/multiverse/presentation/variant_inspector_screen.h"
#include "features/world/presentation/event_feed_screen.h"
#include "features/world/presentation/simulation_inspector_screen.h"
#include "features/world/presentation/world_health_dashboard_screen.h"
#include "features/world/presentation/world_simulation_workspace_screen.h"

#include <map>
#include <string_view>

namespace zelk {

namespace {

// The cinema screens share the playing flag of the app's container.
template <typename Screen>
ModuleScreenBuilder cinema(const char* id) {
  // Captures the pointer, not the text, so the id must outlive the builder; the table below passes
  // string literals. Taking both the context and the parent selects the ModuleScreenBuilder
  // constructor that passes the context through.
  return [id](const ModuleScreenContext& context, QWidget* parent) -> QWidget* {
    // Screen takes the container by reference, so there is nothing to construct it with here. For
    // "shot-status" the placeholder is given the location "/modules/shot-status".
    if (context.providers == nullptr) return new NotBuiltYetPage(QStringLiteral("/modules/") + id, parent);
    return new Screen(*context.providers, parent);
  };
}

}  // namespace

ModuleScreenBuilder previewModuleScreen(const char* id) {
  // Built on the first call and kept for the rest of the program, which suits the string_view
  // keys, as they point at literals. A cinema row repeats its id as an argument because the
  // builder needs it for the placeholder's location, so the two must be changed together.
  static const std::map<std::string_view, ModuleScreenBuilder> builders = {
      {"cinema", cinema<CinemaWorkspaceScreen>("cinema")},
      {"animatic-preview", cinema<AnimaticPreviewScreen>("animatic-preview")},
      {"branch-preview", cinema<BranchPreviewScreen>("branch-preview")},
      {"continuity-checker", cinema<CinematicContinuityCheckerScreen>("continuity-checker")},
      {"performance-preview", cinema<PerformancePreviewScreen>("performance-preview")},
      {"preview-modes", cinema<PreviewModesScreen>("preview-modes")},
      {"shot-status", cinema<ShotStatusDashboardScreen>("shot-status")},
      {"game-creation", plainModuleScreen<GameCreationDashboardScreen>()},
      {"level-editor", plainModuleScreen<LevelEditorScreen>()},
      {"hud-designer", plainModuleScreen<HudDesignerScreen>()},
      {"multiverse", plainModuleScreen<MultiverseWorkspaceScreen>()},
      {"multiverse-graph", plainModuleScreen<MultiverseGraphScreen>()},
      {"universe-switcher", plainModuleScreen<UniverseSwitcherScreen>()},
      {"create-universe", plainModuleScreen<CreateUniverseWizardScreen>()},
      {"variant-inspector", plainModuleScreen<VariantInspectorScreen>()},
      {"merge-preview", plainModuleScreen<MergePreviewScreen>()},
      {"portability-wizard", plainModuleScreen<PortabilityWizardScreen>()},
      {"world-simulation", plainModuleScreen<WorldSimulationWorkspaceScreen>()},
      {"world-health", plainModuleScreen<WorldHealthDashboardScreen>()},
      {"event-feed", plainModuleScreen<EventFeedScreen>()},
      {"simulation-inspector", plainModuleScreen<SimulationInspectorScreen>()},
  };
  // The id is turned into a string_view for the search, so it must be a non-null, terminated
  // string. The match is exact, including case and hyphens.
  const auto found = builders.find(id);
  // An unknown id gives an empty builder, which tests false; a catalogue entry holding it reports
  // no screen and moduleCatalogRoutes skips it. Test the result before calling it.
  return found != builders.end() ? found->second : ModuleScreenBuilder();
}

}  // namespace zelk
