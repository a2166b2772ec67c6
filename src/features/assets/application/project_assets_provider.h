#pragma once
// Every `assets` row of the open project in database order; empty without a
// session. Read on a worker over a connection of its own
// (`readProjectAssetRows`), so it sees what is committed, and computed again
// on every committed, undone or redone command. Whoever creates an asset outside a command invalidates
// it.
#include "core/state/future_provider.h"
#include "database/project/tables/assets.h"

#include <vector>

namespace zelk {

QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref);

inline const FutureProvider<std::vector<db::Asset>> projectAssetsProvider{"projectAssetsProvider", loadProjectAssets};

}  // namespace zelk
