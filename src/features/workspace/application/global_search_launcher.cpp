/*
 * Runs a ranked name search as a coroutine that reads the asset table slice by slice. search()
 * takes a new generation, folds the query and starts runSearch, which for each slice finds its
 * last rowid, runs the ranking statement, merges the rows into a capped list and yields to the
 * event loop. The launcher and its running searches share the generation counter, and a search
 * that finds its own generation outdated ends with no hits.
 */
#include "features/workspace/application/global_search_launcher.h"

#include "core/async/completer.h"
#include "core/async/event_loop.h"
#include "core/async/generation_counter.h"
#include "database/project/project_database.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace zelk {

// Both the launcher and the coroutine hold this by shared_ptr, so a search suspended while the
// launcher is destroyed resumes with valid state, sees a stale generation and stops. Without an
// owner the caller must keep the database alive.
struct GlobalSearchLauncher::Shared {
  ProjectDatabase& database;
  std::shared_ptr<const void> owner;
  GenerationCounter generation;
};

namespace {

// The score of a name against the lower-cased needle, from one instr():
// found at the start with the same length is the whole name.
const char* const kScore =
    "CASE instr(lower(\"name\"), ?2) WHEN 0 THEN 0 WHEN 1 THEN "
    "CASE WHEN length(\"name\") = length(?2) THEN 100 ELSE 80 END ELSE 60 END";

QCoro::Task<void> nextTurn() {
  Completer<void> turn;
  async::post([turn]() mutable { turn.complete(); });
  co_await turn.future();
}

// Must match the statement's ORDER BY, since it merges slices that were already cut by that order.
bool ranksBefore(const GlobalSearchHit& a, const QString& foldedA, const GlobalSearchHit& b, const QString& foldedB) {
  if (a.score != b.score) return a.score > b.score;
  return foldedA < foldedB;
}

struct RankedHit {
  GlobalSearchHit hit;
  QString folded;
};

// Parameters are taken by value because a suspended coroutine outlives the call that started it.
QCoro::Task<QList<GlobalSearchHit>> runSearch(std::shared_ptr<GlobalSearchLauncher::Shared> shared,
                                              GenerationCounter::Generation generation, QString needle,
                                              QString projectId) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  const QString ranking = GlobalSearchLauncher::rankingSql();
  const QString types = GlobalSearchLauncher::assetTypeNamesJson();
  const QString sliceEnd = QStringLiteral(R"(SELECT "rowid" FROM "assets" WHERE "rowid" > ?1 ORDER BY "rowid" )"
                                          R"(LIMIT 1 OFFSET ?2)");
  std::vector<RankedHit> ranked;
  std::int64_t after = kLowest;
  bool first = true;
  for (;;) {
    // Tested after each suspension and before the database is touched again.
    if (!shared->generation.isCurrent(generation)) co_return {};
    ProjectDatabase& database = shared->database;
    // OFFSET 4095 reaches the 4096th row past the last slice. With rowids 1 to 5000 the first
    // slice ends at 4096; the second finds no such row, so it is the last and runs to the highest
    // integer.
    const std::vector<sql::ResultRow> end =
        database.query(sliceEnd, {static_cast<long long>(after), GlobalSearchLauncher::kSliceRows - 1});
    const bool last = end.empty();
    const std::int64_t high = last ? kHighest : sql::toInteger(end.front().at(0));
    // BETWEEN includes both ends, so later slices start one past the previous end; otherwise that
    // row would be ranked twice.
    const std::vector<sql::ResultRow> rows =
        database.query(ranking, {projectId, needle, types, static_cast<long long>(after == kLowest ? after : after + 1),
                                 static_cast<long long>(high), first});
    for (const sql::ResultRow& row : rows) {
      GlobalSearchHit hit;
      hit.id = sql::toText(row.at(0));
      hit.name = sql::toText(row.at(1));
      hit.kind = sql::toText(row.at(2));
      hit.score = static_cast<double>(sql::toInteger(row.at(3)));
      if (sql::toInteger(row.at(5)) != 0) hit.assetType = assetTypeFromName(hit.kind);
      ranked.push_back({std::move(hit), sql::toText(row.at(4))});
    }
    // Only the best of every slice can be among the best of all.
    std::sort(ranked.begin(), ranked.end(), [](const RankedHit& a, const RankedHit& b) {
      return ranksBefore(a.hit, a.folded, b.hit, b.folded);
    });
    // At most 20 kept hits meet 20 new ones, so the list holds no more than 40 before this cut.
    if (ranked.size() > static_cast<std::size_t>(GlobalSearchLauncher::kMaxHits)) {
      ranked.resize(GlobalSearchLauncher::kMaxHits);
    }
    if (last) break;
    after = high;
    // Factions are ranked with the first slice; leaving this true would add them again with each
    // later one.
    first = false;
    co_await nextTurn();
  }
  QList<GlobalSearchHit> hits;
  hits.reserve(static_cast<qsizetype>(ranked.size()));
  for (RankedHit& entry : ranked) hits.push_back(std::move(entry.hit));
  co_return hits;
}

}  // namespace

GlobalSearchLauncher::GlobalSearchLauncher(ProjectDatabase& database, std::shared_ptr<const void> owner)
    : m_shared(std::make_shared<Shared>(Shared{database, std::move(owner), {}})) {}

GlobalSearchLauncher::~GlobalSearchLauncher() { cancel(); }

void GlobalSearchLauncher::cancel() { m_shared->generation.next(); }

QCoro::Task<QList<GlobalSearchHit>> GlobalSearchLauncher::search(QString query, QString projectId) {
  // The counter moves before the blank test, so a blank query also stops a running search.
  const GenerationCounter::Generation generation = m_shared->generation.next();
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return []() -> QCoro::Task<QList<GlobalSearchHit>> { co_return {}; }();
  return runSearch(m_shared, generation, needle, std::move(projectId));
}

// For the needle "ann", "Ann" scores 100, "Annabel" 80, "Joanne" 60 and "Bob" 0, which the outer
// WHERE drops. The first arg() replaces both %1 marks with the score expression. The unary plus
// keeps SQLite from using an index on project_id, leaving the rowid range to bound the read.
QString GlobalSearchLauncher::rankingSql() {
  // SQLite's lower() folds ASCII letters only; the needle is folded fully,
  // so a name keeps upper-case letters outside ASCII as stored.
  return QStringLiteral(
             R"(SELECT "id", "name", "kind", "score", "folded", "is_asset" FROM ()"
             R"(SELECT "id", "name", "type" AS "kind", %1 AS "score", lower("name") AS "folded", 1 AS "is_asset" )"
             R"(FROM "assets" WHERE "rowid" BETWEEN ?4 AND ?5 AND +"project_id" = ?1 )"
             R"(AND "type" IN (SELECT "value" FROM json_each(?3)) )"
             R"(UNION ALL )"
             R"(SELECT "asset_id", "name", 'faction', %1, lower("name"), 0 )"
             R"(FROM "factions" WHERE ?6 AND "project_id" = ?1)"
             R"() WHERE "score" > 0 ORDER BY "score" DESC, "folded" LIMIT %2)")
      .arg(QLatin1String(kScore))
      .arg(kMaxHits);
}

QString GlobalSearchLauncher::assetTypeNamesJson() {
  QStringList names;
  // Names are quoted but not escaped, so they must hold no quote or backslash.
  for (AssetType type : allAssetTypes()) names << QLatin1Char('"') + assetTypeName(type) + QLatin1Char('"');
  return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace zelk
