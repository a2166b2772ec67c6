#include "features/assets/application/asset_library_reader.h"

#include "core/async/completer.h"
#include "core/async/event_loop.h"
#include "database/project/project_database.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

#include <limits>

namespace zelk {

namespace {

QCoro::Task<void> nextTurn() {
  Completer<void> turn;
  async::post([turn]() mutable { turn.complete(); });
  co_await turn.future();
}

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// The last rowid of the slice after `after`, or none for the final slice.
std::optional<std::int64_t> sliceEnd(ProjectDatabase& database, std::int64_t after) {
  const std::vector<sql::ResultRow> end =
      database.query(QStringLiteral(R"(SELECT "rowid" FROM "assets" WHERE "rowid" > ?1 ORDER BY "rowid" )"
                                    R"(LIMIT 1 OFFSET ?2)"),
                     {static_cast<long long>(after), assetlibrary::kSliceRows - 1});
  if (end.empty()) return std::nullopt;
  return sql::toInteger(end.front().at(0));
}

// Calls `slice(first, last)` over the rowids of `assets`, a slice at a time.
template <typename Slice>
QCoro::Task<bool> forEachSlice(ProjectDatabase& database, const StillWanted& stillWanted, Slice slice) {
  std::int64_t after = kLowest;
  for (;;) {
    if (!stillWanted()) co_return false;
    const std::optional<std::int64_t> end = sliceEnd(database, after);
    slice(after == kLowest ? kLowest : after + 1, end.value_or(kHighest));
    if (!end) co_return true;
    after = *end;
    co_await nextTurn();
  }
}

}  // namespace

QCoro::Task<std::optional<std::vector<db::Asset>>> readProjectAssetRows(ProjectDatabase& database, QString projectId,
                                                                       StillWanted stillWanted) {
  std::vector<db::Asset> rows;
  auto readSlice = [&](std::int64_t first, std::int64_t last) {
    database.selectEach<db::AssetsTable>(
        {.where = sql::Expr::raw(QStringLiteral(R"("rowid" BETWEEN ? AND ? AND +"project_id" = ?)"),
                                 {static_cast<long long>(first), static_cast<long long>(last), projectId})},
        [&rows](db::Asset row) {
          rows.push_back(std::move(row));
          return true;
        });
  };
  const bool complete = co_await forEachSlice(database, stillWanted, readSlice);
  if (!complete) co_return std::nullopt;
  co_return rows;
}

QCoro::Task<std::optional<QHash<QString, QStringList>>> readAllAssetTags(ProjectDatabase& database,
                                                                        StillWanted stillWanted) {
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
  auto readSlice = [&](std::int64_t first, std::int64_t last) {
    for (const sql::ResultRow& row :
         database.query(tagsSql, {static_cast<long long>(first), static_cast<long long>(last)})) {
      tags[sql::toText(row.at(0))] << sql::toText(row.at(1));
    }
  };
  const bool complete = co_await forEachSlice(database, stillWanted, readSlice);
  if (!complete) co_return std::nullopt;
  co_return tags;
}

QCoro::Task<std::optional<SearchableAssetList>> mapSearchableAssets(std::vector<db::Asset> rows,
                                                                   QHash<QString, QStringList> tags,
                                                                   StillWanted stillWanted) {
  SearchableAssetList assets;
  assets.reserve(rows.size());
  // Each row and its tags are let go of as soon as they are mapped: freeing
  // 100,000 rows and their tags together at the end held the UI thread for
  // a tenth of a second and more.
  const db::Asset released(QString(), QString(), QString(), QString(), QString(), QString(), std::nullopt, false,
                           DateTime(), DateTime(), std::nullopt);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && i % assetlibrary::kSliceRows == 0) {
      co_await nextTurn();
      if (!stillWanted()) co_return std::nullopt;
    }
    std::optional<SearchableAsset> asset = SearchableAsset::fromRow(rows[i], tags.take(rows[i].id()));
    if (asset) assets.push_back(std::make_shared<const SearchableAsset>(std::move(*asset)));
    rows[i] = released;
  }
  co_return assets;
}

QCoro::Task<std::optional<SearchableAssetList>> loadSearchableAssets(ProjectDatabase& database,
                                                                    std::vector<db::Asset> rows,
                                                                    StillWanted stillWanted) {
  std::optional<QHash<QString, QStringList>> tags = co_await readAllAssetTags(database, stillWanted);
  if (!tags) co_return std::nullopt;
  co_return co_await mapSearchableAssets(std::move(rows), std::move(*tags), std::move(stillWanted));
}

}  // namespace zelk
