#include "features/assets/application/asset_library_reader.h"

#include "core/async/worker.h"
#include "database/project/project_read_connection.h"
#include "database/project/tables/tags.h"
#include "database/sql/expr.h"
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

// Steps through `Table` in `order`, a slice of rows at a time, each its own
// statement; `after(row)` is the condition for the rows that follow `row` in
// that order. False once `stop` was raised.
template <typename Table, typename After, typename Visit>
bool forEachSliceOf(sql::Database& database, const async::StopFlag& stop, const std::vector<sql::OrderTerm>& order,
                    After after, Visit visit) {
  sql::Expr from;
  for (;;) {
    if (stop.raised()) return false;
    int read = 0;
    database.selectEach<Table>({.where = from, .orderBy = order, .limit = assetlibrary::kSliceRows},
                               [&](typename Table::Row row) {
                                 if (++read == assetlibrary::kSliceRows) from = after(row);
                                 visit(std::move(row));
                                 return true;
                               });
    if (read < assetlibrary::kSliceRows) return true;
  }
}

std::optional<QHash<QString, QStringList>> readAssetTagsFrom(sql::Database& database, const async::StopFlag& stop) {
  // Each table is read once in its own key's order and the tags are put
  // together here: a join per asset would look up every asset's links,
  // their tags and its older texts in their indexes, three searches for
  // each of the project's assets.
  using Links = db::AssetTagLinksTable;
  using Names = db::TagsTable;
  using Texts = db::AssetTagsTable;
  QHash<QString, QString> names;
  const bool named = forEachSliceOf<Names>(
      database, stop, {Names::id.asc()},
      [](const db::Tag& tag) { return sql::Expr::raw(QStringLiteral(R"("id" > ?)"), {tag.id()}); },
      [&names](db::Tag tag) { names.insert(tag.id(), tag.name()); });
  if (!named) return std::nullopt;

  QHash<QString, QStringList> tags;
  tags.reserve(static_cast<qsizetype>(assetRowsAtMost(database)));
  const bool texts = forEachSliceOf<Texts>(
      database, stop, {Texts::id.asc()},
      [](const db::AssetTag& text) {
        return sql::Expr::raw(QStringLiteral(R"("id" > ?)"), {static_cast<long long>(text.id())});
      },
      [&tags](db::AssetTag text) { tags[text.assetId()] << text.tag(); });
  if (!texts) return std::nullopt;

  // An asset with links shows the tags they name instead of its older
  // texts, none when every tag it links to is gone. The links come grouped
  // by asset, in the order of their tag ids.
  QString linkedAsset;
  QStringList* linked = nullptr;
  const bool links = forEachSliceOf<Links>(
      database, stop, {Links::assetId.asc(), Links::tagId.asc()},
      [](const db::AssetTagLink& link) {
        return sql::Expr::raw(QStringLiteral(R"(("asset_id", "tag_id") > (?, ?))"), {link.assetId(), link.tagId()});
      },
      [&](db::AssetTagLink link) {
        if (linked == nullptr || link.assetId() != linkedAsset) {
          linkedAsset = link.assetId();
          linked = &tags[linkedAsset];
          linked->clear();
        }
        const auto name = names.constFind(link.tagId());
        if (name != names.constEnd()) linked->append(*name);
      });
  if (!links) return std::nullopt;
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
    using Tags = std::optional<QHash<QString, QStringList>>;
    using Mapped = std::vector<std::shared_ptr<SearchableAsset>>;
    // The tags are read on a thread of their own while the rows are mapped
    // in two halves at once; each half then takes its own assets' tags from
    // the read. The futures wait for their threads on every way out, an
    // exception's too.
    const std::shared_future<Tags> reading = std::async(std::launch::async, [&databasePath, &stop] {
                                               return readAssetTagsFrom(*openProjectReadConnection(databasePath), stop);
                                             }).share();
    // A half lets go of the rows once mapped: the later of the two frees
    // them while the tags may still be on their way.
    const auto mapHalf = [&stop](std::shared_ptr<const std::vector<db::Asset>> shared, std::size_t begin,
                                 std::size_t end, std::shared_future<Tags> tags) {
      Mapped mapped;
      mapped.reserve(end - begin);
      for (std::size_t i = begin; i != end && !stop.raised(); ++i) {
        std::optional<SearchableAsset> asset = SearchableAsset::fromRow((*shared)[i]);
        if (asset) mapped.push_back(std::make_shared<SearchableAsset>(std::move(*asset)));
      }
      shared.reset();
      const Tags& read = tags.get();
      if (!read) return mapped;
      for (const std::shared_ptr<SearchableAsset>& asset : mapped) {
        const auto found = read->constFind(asset->id);
        if (found != read->constEnd()) asset->setTags(*found);
      }
      return mapped;
    };
    const std::size_t count = rows->size();
    std::future<Mapped> laterHalf = std::async(std::launch::async, mapHalf, rows, count / 2, count, reading);
    Mapped halves[2] = {mapHalf(std::move(rows), 0, count / 2, reading), laterHalf.get()};
    if (!reading.get() || stop.raised()) return nullptr;
    auto assets = std::make_shared<SearchableAssetList>();
    assets->reserve(halves[0].size() + halves[1].size());
    for (Mapped& half : halves) {
      for (std::shared_ptr<SearchableAsset>& asset : half) assets->push_back(std::move(asset));
    }
    return assets;
  };
  const std::shared_ptr<SearchableAssetList> assets = co_await async::runOnWorker(std::move(load));
  if (!assets || stop.raised()) co_return std::nullopt;
  co_return std::move(*assets);
}

}  // namespace zelk
