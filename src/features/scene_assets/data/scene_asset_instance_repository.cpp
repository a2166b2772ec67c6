/*
 * Reads the placements of one scene and turns each row into a model, checking the stored names on
 * the way; a scene without rows gives an empty list.
 */
#include "features/scene_assets/data/scene_asset_instance_repository.h"

#include "database/project/enums/scene_context_priority.h"
#include "database/project/project_database.h"
#include "database/project/tables/scene_asset_instances.h"

namespace zelk {

using db::SceneAssetInstancesTable;

std::vector<SceneAssetInstanceModel> SceneAssetInstanceRepository::instancesForScene(const QString& sceneId) {
  std::vector<SceneAssetInstanceModel> out;
  for (const db::SceneAssetInstance& row :
       m_database->sceneAssetInstances().select({.where = SceneAssetInstancesTable::sceneId.equals(sceneId)})) {
    const SceneAssetType type = parseSceneAssetType(row.assetType());
    // Called for its check alone: the result is dropped, but without the call a row with an
    // unknown priority would be listed.
    parseSceneContextPriority(row.contextPriority());
    out.push_back({row.id(), row.assetId(), type});
  }
  return out;
}

}  // namespace zelk
