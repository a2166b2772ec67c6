#include "features/workspace/application/focus_explorer_asset.h"

#include "core/persistence/project_session_controller.h"
#include "core/selection/selection_controller.h"
#include "core/state/provider_container.h"
#include "features/workspace/application/workspace_section_controller.h"

namespace zelk {

namespace {

std::optional<std::pair<WorkspaceKind, QString>> boardSection(AssetType type) {
  switch (type) {
    case AssetType::story:
    case AssetType::scene:
      return std::pair{WorkspaceKind::novel, QStringLiteral("Outline")};
    case AssetType::character:
      return std::pair{WorkspaceKind::character, QStringLiteral("Profile")};
    case AssetType::environment:
      return std::pair{WorkspaceKind::worldbuilding, QStringLiteral("Locations")};
    case AssetType::timeline:
      return std::pair{WorkspaceKind::worldbuilding, QStringLiteral("Timeline")};
    default:
      return std::nullopt;
  }
}

}  // namespace

void focusExplorerAsset(ProviderContainer& providers, AssetType type) {
  if (const auto section = boardSection(type)) {
    // Stored in canonical form: "Locations" becomes the board's "Location".
    providers.notifier(workspaceSectionProvider)->activate(section->first, section->second);
  }
  const std::optional<QString> projectId = providers.read(currentProjectIdProvider);
  // The explorer's lists re-select what was remembered once they load; until
  // then only a selection of this project and kind stays.
  if (projectId) providers.notifier(selectionProvider)->focusWorkspace(*projectId, type);
}

}  // namespace zelk
