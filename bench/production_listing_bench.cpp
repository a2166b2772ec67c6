// Listing 100,000 creatures and 100,000 props of one project by name through
// their repositories, against the sqlite3 shell running the same select on
// the same file and printing every row to the null device (its process
// start included), in the same run. The counter `ratio_vs_sqlite3_shell` is
// our time divided by the shell's; the target is at most 1.5 for both.
//
// What scripts/bench-check reads:
// bench-check: BM_CreaturesByName ratio_vs_sqlite3_shell <= 1.5
// bench-check: BM_PropsByName ratio_vs_sqlite3_shell <= 1.5
#include "bench_support.h"
#include "database/project/project_database.h"
#include "features/creatures/data/creature_repository.h"
#include "features/props/data/prop_repository.h"


#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

constexpr std::size_t kRows = 100'000;

// Names in a scrambled order, so the listings really sort.
const char* const kCreatureFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO creatures (asset_id, project_id, name, category, description, behavior, origin) "
    "SELECT printf('%08x-7d1c-4c55-9e0b-%012x', i, i * 2654435761 % 281474976710656), 'project-1', "
    "printf('Creature %05d', i * 7919 % 100000), CASE i % 3 WHEN 0 THEN 'companion' WHEN 1 THEN 'monster' "
    "ELSE 'Spirit' END, 'Seen near the harbour in chapter ' || (i % 40), 'Wary', 'North' FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO props (asset_id, project_id, name, category, description, function) "
    "SELECT printf('%08x-6a2b-4c55-9e0b-%012x', i, i * 2654435761 % 281474976710656), 'project-1', "
    "printf('Prop %05d', i * 7919 % 100000), 'other', 'A lamp of the harbour district', '' FROM n;";

void runListing(benchmark::State& state, const QByteArray& shellSql,
                const std::function<std::size_t(zelk::ProjectDatabase&)>& list) {
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(kCreatureFill)) {
    state.SkipWithError("the rows were not made");
    return;
  }
  // Warm the page cache and the statement cache on both sides.
  list(*fixture.database);
  runSqliteShell(fixture.path, shellSql);

  double ours = 0;
  double shell = 0;
  for (auto _ : state) {
    std::size_t rows = 0;
    ours += seconds([&] { rows = list(*fixture.database); });
    state.PauseTiming();
    bool shellRan = false;
    shell += seconds([&] { shellRan = runSqliteShell(fixture.path, shellSql); });
    if (rows != kRows || !shellRan) {
      state.SkipWithError("a listing came back short");
      return;
    }
    state.ResumeTiming();
  }
  state.counters["ours_ms"] = ours * 1000 / static_cast<double>(state.iterations());
  state.counters["sqlite3_shell_ms"] = shell * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_vs_sqlite3_shell"] = ours / shell;
}

void BM_CreaturesByName(benchmark::State& state) {
  runListing(state,
             "SELECT \"asset_id\", \"project_id\", \"name\", \"category\", \"species_id\", \"description\", "
             "\"behavior\", \"abilities\", \"origin\" FROM \"creatures\" WHERE (\"creatures\".\"project_id\" = "
             "'project-1') ORDER BY \"creatures\".\"name\" ASC;\n",
             [](zelk::ProjectDatabase& database) {
               return database.attached<zelk::CreatureRepository>()
                   .listForProject(QStringLiteral("project-1"))
                   .size();
             });
}

void BM_PropsByName(benchmark::State& state) {
  runListing(state,
             "SELECT \"asset_id\", \"project_id\", \"name\", \"category\", \"description\", \"function\", "
             "\"story_critical\" FROM \"props\" WHERE (\"props\".\"project_id\" = 'project-1') "
             "ORDER BY \"props\".\"name\" ASC;\n",
             [](zelk::ProjectDatabase& database) {
               return database.attached<zelk::PropRepository>().listForProject(QStringLiteral("project-1")).size();
             });
}

}  // namespace

BENCHMARK(BM_CreaturesByName)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PropsByName)->Unit(benchmark::kMillisecond)->Iterations(20);
