#pragma once
// What the scene workspace shows of one scene: its node (title, cast,
// environment and beats) and its placed asset instances. Both are read
// again when the open project changes; the workspace invalidates the node
// after its own beat changes.
#include "core/state/future_provider.h"
#include "features/scene_assets/domain/scene_asset_instance_model.h"
#include "features/story/domain/story_models.h"

#include <optional>
#include <vector>

namespace zelk {

QCoro::Task<std::optional<StorySceneNode>> loadSceneWorkspace(Ref ref, QString sceneId);
QCoro::Task<std::vector<SceneAssetInstanceModel>> loadSceneAssetInstances(Ref ref, QString sceneId);

// None without a session or for an unknown scene.
inline const FutureProviderFamily<std::optional<StorySceneNode>, QString> sceneWorkspaceProvider{
    "sceneWorkspaceProvider", loadSceneWorkspace};
// Empty without a session.
inline const FutureProviderFamily<std::vector<SceneAssetInstanceModel>, QString> sceneAssetInstancesProvider{
    "sceneAssetInstancesProvider", loadSceneAssetInstances};

}  // namespace zelk
