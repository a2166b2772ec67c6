#pragma once
// Reads a large project's assets and their tags on the UI thread's one
// connection, a slice of rows at a time with a turn of the event loop
// between two slices, so that the window keeps painting. (A reader on a
// second connection would make the UI thread's saves fail: the file keeps
// its rollback journal.)
#include "database/project/tables/assets.h"
#include "features/assets/domain/searchable_asset.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class ProjectDatabase;

// Asked before every slice; false stops the read, which then gives none.
using StillWanted = std::function<bool()>;

namespace assetlibrary {
inline constexpr int kSliceRows = 4096;
}

// The `assets` rows of the project, in the table's order.
QCoro::Task<std::optional<std::vector<db::Asset>>> readProjectAssetRows(ProjectDatabase& database, QString projectId,
                                                                       StillWanted stillWanted);

// The tags of every asset as stored, by asset id, read as
// `AssetDao::getTags` reads one asset's: its tag links when it has any,
// else its older per-asset tag texts.
QCoro::Task<std::optional<QHash<QString, QStringList>>> readAllAssetTags(ProjectDatabase& database,
                                                                        StillWanted stillWanted);

// The searchable form of the rows with their tags, leaving out rows whose
// type names no kind; mapped a slice at a time.
QCoro::Task<std::optional<SearchableAssetList>> mapSearchableAssets(std::vector<db::Asset> rows,
                                                                   QHash<QString, QStringList> tags,
                                                                   StillWanted stillWanted);

// The rows' tags read and the rows mapped; none once no longer wanted.
QCoro::Task<std::optional<SearchableAssetList>> loadSearchableAssets(ProjectDatabase& database,
                                                                    std::vector<db::Asset> rows,
                                                                    StillWanted stillWanted);

}  // namespace zelk
