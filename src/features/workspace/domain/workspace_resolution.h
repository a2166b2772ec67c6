#pragma once
// Which screen the centre pane shows for the selection, the workspace
// intent and the active section of the open project, and what it is given.
// The panel and the resolver derive the shown type the same way.
#include "core/domain/asset_type.h"
#include "project_store/selection/selection_model.h"
#include "project_store/selection/workspace_type_key.h"

#include <QString>

#include <optional>

namespace zelk {

enum class WorkspaceScreen {
  // Nothing of the project selected.
  createFirst,      // the intent is character or environment
  creatureEmpty,    // the intent is creature
  projectOverview,  // any other intent, or none: the overview with its actions
  // Worldbuilding collections, with or without a selected asset.
  worldbuildingBody,
  // A selected asset.
  character,
  wardrobe,
  weapon,
  supportingAsset,
  environment,
  creature,
  story,
  // A selected type without a workspace of its own (scene, sounds, ...):
  // the overview without section, project or actions.
  selectionOverview,
};

struct WorkspaceResolution {
  WorkspaceScreen screen = WorkspaceScreen::projectOverview;
  QString projectId;
  // The selected asset; none for the screens shown without a selection.
  std::optional<QString> assetId;
  // The type the screen is for, where it takes one.
  std::optional<AssetType> type;
  // The active section label; empty for the selection overview.
  QString section;
  // Screens with equal keys are one screen that keeps what it loaded
  // ("wb-<key>", "story-<id>"); empty for the others.
  QString key;

  bool operator==(const WorkspaceResolution&) const = default;
};

// Whether the selection is part of the workspace of `projectId` (none while
// no project is open): present, and either no project is open or its
// workspace key names that project.
bool selectionBelongs(const std::optional<SelectionModel>& selection, const std::optional<QString>& projectId);

// The selection's type when it belongs, else the intent's type when the
// intent is for this project, else none.
std::optional<AssetType> shownWorkspaceAssetType(const std::optional<SelectionModel>& selection,
                                                 const std::optional<WorkspaceTypeKey>& intent,
                                                 const std::optional<QString>& projectId);

// Environment and the world collections.
bool isWorldbuildingIntent(AssetType type);
// Section labels under which a selected environment opens the worldbuilding
// body rather than its own workspace.
bool opensWorldbuildingCollection(const QString& label);

// The screen for an open project.
WorkspaceResolution resolveWorkspaceScreen(const std::optional<SelectionModel>& selection,
                                           const std::optional<WorkspaceTypeKey>& intent, const QString& projectId,
                                           const QString& section);

}  // namespace zelk
