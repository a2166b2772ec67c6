#include "features/inspector/application/asset_record_providers.h"

#include "core/persistence/project_session.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "features/inspector/application/inspector_providers.h"
#include "core/persistence/project_mutation_refresh.h"

namespace zelk {

QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref) {
  const std::shared_ptr<ProjectSession> session = inspectorSession(ref);
  if (!session) co_return std::vector<db::Asset>{};
  refreshOnProjectMutation(ref, session);
  std::vector<db::Asset> assets = session->database().assetDao().getAllAssets();
  std::erase_if(assets, [&session](const db::Asset& asset) {
    return asset.projectId() != session->manifest().projectId();
  });
  co_return assets;
}

}  // namespace zelk
