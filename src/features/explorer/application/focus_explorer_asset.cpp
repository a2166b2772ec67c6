/*
 * Brings the workspace to the board of an asset kind by writing shared providers in turn: the
 * world board intent, the focused group, the active section and the selection. Focusing a kind and
 * focusing a world board both narrow the selection to a project and kind through focusWorkspace
 * before settling what stays selected. Opening a new novel selects its story directly. The intent
 * links the two focus paths: one sets it, the other clears it when the kind is not a faction.
 */
#include "features/explorer/application/focus_explorer_asset.h"

#include "core/state/provider_container.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

namespace zelk {

namespace {

// Kinds without an entry give nullopt, and the active section then stays as it was. Faction is one
// of them: its board depends on the section given to focusWorldbuildingSection, not on the kind
// alone.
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

QString worldbuildingExplorerSectionText(WorldbuildingExplorerSection section) {
  return section == WorldbuildingExplorerSection::factions
             ? QStringLiteral("WorldbuildingExplorerSection.factions")
             : QStringLiteral("WorldbuildingExplorerSection.relationshipMap");
}

void focusExplorerAsset(ProviderContainer& providers, AssetType type) {
  // An intent left behind would still ask for a faction board after the user moved to another
  // kind. For a faction it is kept, so the board last asked for survives.
  if (type != AssetType::faction) providers.notifier(worldbuildingSectionIntentProvider)->set(std::nullopt);
  const std::optional<QString> projectId = providers.read(currentProjectIdProvider);
  // Without an open project the focus is reset, and the board below is still switched. The
  // selection steps need a project id and are skipped.
  providers.notifier(explorerAssetFocusProvider)
      ->set(projectId ? std::optional(WorkspaceTypeKey{*projectId, type}) : std::nullopt);
  if (const auto section = boardSection(type)) {
    // Stored in canonical form: "Locations" becomes the board's "Location".
    providers.notifier(workspaceSectionProvider)->activate(section->first, section->second);
  }
  if (!projectId) return;
  const auto selection = providers.notifier(selectionProvider);
  selection->focusWorkspace(*projectId, type);
  if (const auto catalogue = explorerCatalogueOf(type, *projectId)) {
    // A list that has loaded re-selects now; one still loading leaves only a
    // selection of this project and kind, and the catalogue recovery picks
    // up once it loads.
    if (const std::optional<QStringList> ids = explorerIds(providers.read(*catalogue))) {
      selection->selectWorkspace(*ids, *projectId, type);
    }
    return;
  }
  // Reached by kinds without a catalogue, so there are no ids to choose from. The selection is
  // read after focusWorkspace to see its result; one of another kind is dropped, one of the same
  // kind stays.
  const std::optional<SelectionModel> current = providers.read(selectionProvider);
  if (current && current->type != type) selection->clear();
}

void openNewNovel(ProviderContainer& providers, const QString& projectId, const QString& storyId) {
  providers.notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Manuscript"));
  providers.notifier(selectionProvider)->select(SelectionModel{storyId, AssetType::story, projectId});
  providers.notifier(layoutProvider)->collapseLeft();
}

// Does nothing at all without a project, since the intent must carry a project id.
// focusExplorerAsset, by contrast, switches the board even then.
void focusWorldbuildingSection(ProviderContainer& providers, WorldbuildingExplorerSection section) {
  const std::optional<QString> projectId = providers.read(currentProjectIdProvider);
  if (!projectId) return;
  providers.notifier(worldbuildingSectionIntentProvider)->set(WorldbuildingSectionIntent{*projectId, section});
  providers.notifier(workspaceSectionProvider)
      ->activate(WorkspaceKind::worldbuilding, section == WorldbuildingExplorerSection::factions
                                                   ? QStringLiteral("Factions")
                                                   : QStringLiteral("Relationships"));
  const auto selection = providers.notifier(selectionProvider);
  selection->focusWorkspace(*projectId, AssetType::faction);
  // Clearing comes after the workspace is focused on factions, so the board starts with that focus
  // and no selected asset.
  selection->clear();
}

}  // namespace zelk
