#pragma once
// The explorer's way in from the shells: show the board of a kind and keep
// only a selection of that kind in the open project, re-selecting within
// the kind's list when it has loaded.
#include "core/domain/asset_type.h"
#include "core/state/notifier.h"
#include "project_store/selection/workspace_type_key.h"

#include <QString>

#include <optional>

namespace zelk {

class ProviderContainer;

// The world boards the explorer's "Factions" and "Organizations" entries
// open.
enum class WorldbuildingExplorerSection { factions, relationshipMap };

// "WorldbuildingExplorerSection." followed by the value's name.
QString worldbuildingExplorerSectionText(WorldbuildingExplorerSection section);

struct WorldbuildingSectionIntent {
  QString projectId;
  WorldbuildingExplorerSection section = WorldbuildingExplorerSection::factions;

  bool operator==(const WorldbuildingSectionIntent&) const = default;
};

// The group the user last focused, as (project id, kind). It carries the
// project id, so after a switch of projects it counts as none until the
// user focuses a group again.
inline const StateProvider<std::optional<WorkspaceTypeKey>> explorerAssetFocusProvider{
    "explorerAssetFocusProvider", [](Ref) { return std::optional<WorkspaceTypeKey>{}; }};

// Which world board the user asked for; the worldbuilding body reads it.
inline const StateProvider<std::optional<WorldbuildingSectionIntent>> worldbuildingSectionIntentProvider{
    "worldbuildingSectionIntentProvider", [](Ref) { return std::optional<WorldbuildingSectionIntent>{}; }};

void focusExplorerAsset(ProviderContainer& providers, AssetType type);
// A novel just made opens on its manuscript, whichever novel section was
// last shown, selected, with the explorer collapsed to give it room.
void openNewNovel(ProviderContainer& providers, const QString& projectId, const QString& storyId);
void focusWorldbuildingSection(ProviderContainer& providers, WorldbuildingExplorerSection section);

}  // namespace zelk
