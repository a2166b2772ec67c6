#pragma once
// The project's asset rows that the inspector shows (one asset row is
// `supportingAssetProvider` of features/assets; characters come from the
// character feature's providers). The production-asset features own these
// reads; until they land, they read the rows straight from the open
// project's tables.
#include "core/state/future_provider.h"
#include "database/project/tables/assets.h"

#include <optional>
#include <vector>

namespace zelk {

QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref);

// Every `assets` row of the open project; empty without a session.
inline const FutureProvider<std::vector<db::Asset>> projectAssetsProvider{"projectAssetsProvider",
                                                                        loadProjectAssets};

}  // namespace zelk
