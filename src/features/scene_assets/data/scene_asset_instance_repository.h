#pragma once
// The asset placements of a project's scenes. Reads only.
#include "database/project/project_database_handle.h"
#include "features/scene_assets/domain/scene_asset_instance_model.h"

#include <vector>

namespace zelk {

class ProjectDatabase;

class SceneAssetInstanceRepository {
 public:
  explicit SceneAssetInstanceRepository(ProjectDatabase& database) : m_database(database) {}

  // In table order. A row whose asset type or priority is not exactly a
  // known name fails the whole listing with a FormatException naming it:
  // a half list would hide placements without a word.
  std::vector<SceneAssetInstanceModel> instancesForScene(const QString& sceneId);

 private:
  ProjectDatabaseHandle m_database;
};

}  // namespace zelk
