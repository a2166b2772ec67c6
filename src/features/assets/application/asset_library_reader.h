#pragma once
// Reads a large project's assets and their tags on a worker, over a
// connection of its own to the project's file, so that the window never
// waits for them. The read is made of short statements, a slice of rows
// each: a save on the UI thread waits for the statement in progress, not
// for the whole read.
#include "core/async/stop_flag.h"
#include "database/project/tables/assets.h"
#include "features/assets/domain/searchable_asset.h"

#include <QString>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

namespace assetlibrary {
inline constexpr int kSliceRows = 4096;
}

// The `assets` rows of the project in the database file, in the table's
// order; none once `stop` is raised.
QCoro::Task<std::optional<std::vector<db::Asset>>> readProjectAssetRows(QString databasePath, QString projectId,
                                                                       async::StopFlag stop);

// The searchable form of `rows` with their tags as stored (an asset's tag
// links when it has any, else its older per-asset tag texts, as
// `AssetDao::getTags` reads one asset's), leaving out rows whose type names
// no kind; none once `stop` is raised. The rows are shared, not copied.
QCoro::Task<std::optional<SearchableAssetList>> loadSearchableAssets(QString databasePath,
                                                                    std::shared_ptr<const std::vector<db::Asset>> rows,
                                                                    async::StopFlag stop);

}  // namespace zelk
