// Listing 100,000 assets through AssetDao (typed rows, on an open database)
// against the sqlite3 shell running the same select on the same file and
// printing every row to the null device (its process start included), in
// the same run. The counter `ratio_vs_sqlite3_shell` is our time divided by the
// shell's; the target is at most 1.5 for both listings.
//
// What scripts/bench-check reads:
// bench-check: BM_GetAllAssets ratio_vs_sqlite3_shell <= 1.5
// bench-check: BM_ListByProjectAndType ratio_vs_sqlite3_shell <= 1.5
#include "bench_support.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"

#include <QProcess>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

constexpr int kListedAssets = 100'000;

// Every asset in one project and of one type, so both listings return all
// of them; names in a scrambled order, so the second one really sorts.
const char* const kListingFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO assets (id, project_id, name, description, type, thumbnail_path, favorite, created_at, "
    "updated_at, last_opened_at) "
    "SELECT printf('%08x-7d1c-4c55-9e0b-%012x', i, i * 2654435761 % 281474976710656), 'project-1', "
    "printf('Asset %05d', i * 7919 % 100000), 'A prop of the harbour district, seen in chapter ' || (i % 40), "
    "'prop', CASE WHEN i % 3 = 0 THEN '/home/user/ZelkTalvenor/Projects/p.zelkproject/assets/asset_thumbnails/' || i "
    "|| '.png' END, i % 2, 1700000000 + i, 1700000000 + 2 * i, CASE WHEN i % 5 = 0 THEN 1700100000 END FROM n;";

const char* const kColumns =
    "\"id\", \"project_id\", \"name\", \"description\", \"type\", \"version\", \"thumbnail_path\", \"favorite\", "
    "\"created_at\", \"updated_at\", \"last_opened_at\"";

void runListing(benchmark::State& state, const QByteArray& shellSql,
                const std::function<std::size_t(zelk::AssetDao&)>& list) {
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(kListingFill)) {
    state.SkipWithError("the assets were not made");
    return;
  }
  zelk::AssetDao& dao = fixture.database->assetDao();
  // Warm the page cache and the statement cache on both sides.
  list(dao);
  runSqliteShell(fixture.path, shellSql);

  double ours = 0;
  double shell = 0;
  for (auto _ : state) {
    std::size_t rows = 0;
    ours += seconds([&] { rows = list(dao); });
    state.PauseTiming();
    bool shellRan = false;
    shell += seconds([&] { shellRan = runSqliteShell(fixture.path, shellSql); });
    if (rows != kListedAssets || !shellRan) {
      state.SkipWithError("a listing came back short");
      return;
    }
    state.ResumeTiming();
  }
  state.counters["ours_ms"] = ours * 1000 / static_cast<double>(state.iterations());
  state.counters["sqlite3_shell_ms"] = shell * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_vs_sqlite3_shell"] = ours / shell;
}

void BM_GetAllAssets(benchmark::State& state) {
  runListing(state, QByteArray("SELECT ") + kColumns + " FROM \"assets\";\n",
             [](zelk::AssetDao& dao) { return dao.getAllAssets().size(); });
}

void BM_ListByProjectAndType(benchmark::State& state) {
  runListing(state,
             QByteArray("SELECT ") + kColumns +
                 " FROM \"assets\" WHERE (\"assets\".\"project_id\" = 'project-1') AND (\"assets\".\"type\" = 'prop') "
                 "ORDER BY lower(\"assets\".\"name\") ASC;\n",
             [](zelk::AssetDao& dao) {
               return dao.listByProjectAndType(QStringLiteral("project-1"), QStringLiteral("prop")).size();
             });
}

}  // namespace

BENCHMARK(BM_GetAllAssets)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ListByProjectAndType)->Unit(benchmark::kMillisecond)->Iterations(20);
