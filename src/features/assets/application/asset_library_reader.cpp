#include "features/assets/application/asset_library_reader.h"

#include "core/async/worker.h"
#include "database/project/project_read_connection.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <future>
#include <limits>

namespace zelk {

namespace {

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// The last rowid of the slice after `after`, or none for the final slice.
std::optional<std::int64_t> assetSliceEnd(sql::Database& database, std::int64_t after) {
  const std::vector<sql::ResultRow> end =
      database.query(QStringLiteral(R"(SELECT "rowid" FROM "assets" WHERE "rowid" > ?1 ORDER BY "rowid" )"
                                    R"(LIMIT 1 OFFSET ?2)"),
                     {static_cast<long long>(after), assetlibrary::kSliceRows - 1});
  if (end.empty()) return std::nullopt;
  return sql::toInteger(end.front().at(0));
}

// Calls `slice(first, last)` over the rowids of `assets`, a slice at a
// time, each its own statement; false once `stop` was raised.
template <typename Slice>
bool forEachAssetSlice(sql::Database& database, const async::StopFlag& stop, Slice slice) {
  std::int64_t after = kLowest;
  for (;;) {
    if (stop.raised()) return false;
    const std::optional<std::int64_t> end = assetSliceEnd(database, after);
    slice(after == kLowest ? kLowest : after + 1, end.value_or(kHighest));
    if (!end) return true;
    after = *end;
  }
}

// How many rows the table holds, every project's: room reserved once, so
// that the rows are never moved to a larger array as they are read.
std::size_t assetRowsAtMost(sql::Database& database) {
  const std::vector<sql::ResultRow> count = database.query(QStringLiteral(R"(SELECT COUNT(*) FROM "assets")"));
  return count.empty() ? 0 : static_cast<std::size_t>(std::max<std::int64_t>(0, sql::toInteger(count.front().at(0))));
}

std::optional<std::vector<db::Asset>> readAssetRowsFrom(sql::Database& database, const QString& projectId,
                                                        const async::StopFlag& stop) {
  std::vector<db::Asset> rows;
  rows.reserve(assetRowsAtMost(database));
  auto readSlice = [&](std::int64_t first, std::int64_t last) {
    database.selectEach<db::AssetsTable>(
        {.where = sql::Expr::raw(QStringLiteral(R"("rowid" BETWEEN ? AND ? AND +"project_id" = ?)"),
                                 {static_cast<long long>(first), static_cast<long long>(last), projectId})},
        [&rows](db::Asset row) {
          rows.push_back(std::move(row));
          return true;
        });
  };
  if (!forEachAssetSlice(database, stop, readSlice)) return std::nullopt;
  return rows;
}

std::optional<QHash<QString, QStringList>> readAssetTagsFrom(sql::Database& database, const async::StopFlag& stop) {
  // Links first; the older texts only for assets without any link.
  const QString tagsSql = QStringLiteral(
      R"(SELECT "l"."asset_id", "t"."name" FROM "assets" "a" )"
      R"(JOIN "asset_tag_links" "l" ON "l"."asset_id" = "a"."id" JOIN "tags" "t" ON "t"."id" = "l"."tag_id" )"
      R"(WHERE "a"."rowid" BETWEEN ?1 AND ?2 )"
      R"(UNION ALL )"
      R"(SELECT "g"."asset_id", "g"."tag" FROM "assets" "a" JOIN "asset_tags" "g" ON "g"."asset_id" = "a"."id" )"
      R"(WHERE "a"."rowid" BETWEEN ?1 AND ?2 )"
      R"(AND NOT EXISTS (SELECT 1 FROM "asset_tag_links" "x" WHERE "x"."asset_id" = "a"."id"))");
  QHash<QString, QStringList> tags;
  tags.reserve(static_cast<qsizetype>(assetRowsAtMost(database)));
  auto readSlice = [&](std::int64_t first, std::int64_t last) {
    for (const sql::ResultRow& row :
         database.query(tagsSql, {static_cast<long long>(first), static_cast<long long>(last)})) {
      tags[sql::toText(row.at(0))] << sql::toText(row.at(1));
    }
  };
  if (!forEachAssetSlice(database, stop, readSlice)) return std::nullopt;
  return tags;
}

}  // namespace

QCoro::Task<std::optional<std::vector<db::Asset>>> readProjectAssetRows(QString databasePath, QString projectId,
                                                                       async::StopFlag stop) {
  // Handed back behind a pointer: a worker's result is copied once on its
  // way out, and a copy of 100,000 rows would be made on the UI thread.
  auto read = [databasePath, projectId, stop] {
    std::optional<std::vector<db::Asset>> rows =
        readAssetRowsFrom(*openProjectReadConnection(databasePath), projectId, stop);
    return rows ? std::make_shared<std::vector<db::Asset>>(std::move(*rows)) : nullptr;
  };
  const std::shared_ptr<std::vector<db::Asset>> rows = co_await async::runOnWorker(std::move(read));
  if (!rows) co_return std::nullopt;
  co_return std::move(*rows);
}

QCoro::Task<std::optional<SearchableAssetList>> loadSearchableAssets(QString databasePath,
                                                                    std::shared_ptr<const std::vector<db::Asset>> rows,
                                                                    async::StopFlag stop) {
  // The rows go with the work, so that when they are the last holder's
  // they are freed on the worker too.
  auto load = [databasePath, rows = std::move(rows), stop]() mutable -> std::shared_ptr<SearchableAssetList> {
    // The tags are read on a thread of their own while the rows are mapped:
    // each takes about as long as the other. The future waits for the read
    // on every way out, an exception's too.
    std::future<std::optional<QHash<QString, QStringList>>> reading =
        std::async(std::launch::async, [&databasePath, &stop] {
          return readAssetTagsFrom(*openProjectReadConnection(databasePath), stop);
        });
    // The rows are mapped in two halves at once.
    const auto mapRows = [&stop](const db::Asset* begin, const db::Asset* end) {
      std::vector<SearchableAsset> mapped;
      mapped.reserve(static_cast<std::size_t>(end - begin));
      for (const db::Asset* row = begin; row != end && !stop.raised(); ++row) {
        std::optional<SearchableAsset> asset = SearchableAsset::fromRow(*row);
        if (asset) mapped.push_back(std::move(*asset));
      }
      return mapped;
    };
    const db::Asset* first = rows->data();
    const db::Asset* middle = first + rows->size() / 2;
    std::future<std::vector<SearchableAsset>> laterHalf =
        std::async(std::launch::async, mapRows, middle, first + rows->size());
    std::vector<SearchableAsset> halves[2] = {mapRows(first, middle), laterHalf.get()};
    rows.reset();
    std::optional<QHash<QString, QStringList>> tags = reading.get();
    if (!tags || stop.raised()) return nullptr;
    auto assets = std::make_shared<SearchableAssetList>();
    assets->reserve(halves[0].size() + halves[1].size());
    for (std::vector<SearchableAsset>& half : halves) {
      for (SearchableAsset& asset : half) {
        asset.setTags(tags->take(asset.id));
        assets->push_back(std::make_shared<const SearchableAsset>(std::move(asset)));
      }
    }
    return assets;
  };
  const std::shared_ptr<SearchableAssetList> assets = co_await async::runOnWorker(std::move(load));
  if (!assets || stop.raised()) co_return std::nullopt;
  co_return std::move(*assets);
}

}  // namespace zelk
