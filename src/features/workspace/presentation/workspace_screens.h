#pragma once
// The screens and flows of other parts of the program that the centre pane
// shows or starts. The workspace knows them only through these entries; the
// app fills them in (app/kinds/kind_workspace_screens.h) from the features
// that own each kind.
#include "core/domain/asset_type.h"
#include "features/workspace/domain/workspace_resolution.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace zelk {

class ProviderContainer;

struct WorkspaceScreens {
  // The worldbuilding body over the world collections (no asset id for the
  // board of a focused kind).
  std::function<QWidget*(ProviderContainer&, std::optional<QString> assetId, AssetType type, QString section)>
      worldbuildingBody;
  // Points a body built by `worldbuildingBody` at another asset or section,
  // keeping what it loaded; false when `body` cannot be pointed so and must
  // be built anew.
  std::function<bool(QWidget* body, std::optional<QString> assetId, AssetType type, QString section)>
      retargetWorldbuildingBody;
  // The workspace of one selected asset: character, wardrobe, weapon,
  // supporting asset, environment, creature or story.
  std::function<QWidget*(ProviderContainer&, WorkspaceScreen screen, QString assetId, QString section,
                         std::function<void(QString)> selectSection)>
      assetWorkspace;
  // Shows another section of an asset workspace built by `assetWorkspace`
  // for the same asset, keeping its state; false when it must be built anew.
  std::function<bool(QWidget* body, WorkspaceScreen screen, QString assetId, QString section)>
      retargetAssetWorkspace;
  // The explorer's creation flow with a fixed type.
  std::function<void(QWidget* context, ProviderContainer&, AssetType fixedType)> createAsset;
  // Creates a novel with its first chapter and scene; gives the story id.
  std::function<QCoro::Task<QString>(ProviderContainer&, QString projectId, QString title)> createNovel;
  // After a novel was created: lists that show stories read again.
  std::function<void(ProviderContainer&, const QString& projectId)> novelCreated;
  // The character header's favourite star; none shows no star.
  std::function<QWidget*(ProviderContainer&, const QString& characterId)> favoriteButton;
  // The character header's Delete: the deletion review and the deletion.
  std::function<void(QWidget* context, ProviderContainer&, const QString& projectId, const QString& characterId)>
      deleteCharacter;
};

// What the workspace's screens ask of the app around them.
struct WorkspaceNavigation {
  // Opens the scene's own workspace.
  std::function<void(const QString& sceneId, const QString& title)> openScene;
};

// The screen's name as the program knows it ("CharacterWorkspaceScreen").
QString workspaceScreenName(WorkspaceScreen screen);

}  // namespace zelk
