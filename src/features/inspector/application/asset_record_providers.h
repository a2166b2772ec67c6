#pragma once
// Reads of the asset rows that the inspector shows. The production-asset
// features own these reads; until they land, these defaults read the rows
// straight from the open project's tables. Characters come from the
// character feature's providers.
#include "core/state/future_provider.h"
#include "database/project/tables/assets.h"

#include <optional>
#include <vector>

namespace zelk {

QCoro::Task<std::optional<db::Asset>> loadSupportingAsset(Ref ref, QString assetId);
QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref);

// The `assets` row of an id (of any project), none without a session.
inline const FutureProviderFamily<std::optional<db::Asset>, QString> supportingAssetProvider{
    "supportingAssetProvider", loadSupportingAsset};
// Every `assets` row of the open project; empty without a session.
inline const FutureProvider<std::vector<db::Asset>> projectAssetsProvider{"projectAssetsProvider",
                                                                        loadProjectAssets};

}  // namespace zelk
