#include "features/inspector/application/asset_record_providers.h"

#include "core/persistence/project_session.h"
#include "features/assets/application/asset_library_reader.h"
#include "database/project/project_database.h"
#include "features/inspector/application/inspector_providers.h"
#include "core/persistence/project_mutation_refresh.h"

namespace zelk {

QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref) {
  const std::shared_ptr<ProjectSession> session = inspectorSession(ref);
  if (!session) co_return std::vector<db::Asset>{};
  refreshOnProjectMutation(ref, session);
  // Read in slices: a large project must not hold the window still. A
  // rebuild (new session, invalidation) leaves this read behind.
  StillWanted stillWanted = [ref] { return ref.mounted(); };
  std::optional<std::vector<db::Asset>> assets =
      co_await readProjectAssetRows(session->database(), session->manifest().projectId(), std::move(stillWanted));
  co_return assets ? std::move(*assets) : std::vector<db::Asset>{};
}

}  // namespace zelk
