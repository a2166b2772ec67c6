#include "features/production_assets/application/supporting_asset_profile_provider.h"

#include "features/production_assets/data/supporting_asset_writes.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

QCoro::Task<std::optional<db::SupportingAssetProfile>> loadSupportingAssetProfile(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  co_return readSupportingAssetProfile(session->database(), assetId);
}

}  // namespace zelk
