// The relation list of one asset with 50 relations in a project of 100,000
// assets, against the two relation queries it is built from, in the same
// run. The counter `ratio_vs_relation_queries` is the list's time divided by
// the queries' time; the target is at most 2: naming the other ends must not
// cost a read of every asset.
//
// What scripts/bench-check reads:
// bench-check: BM_RelationListOfOneAsset ratio_vs_relation_queries <= 2
#include "bench_support.h"
#include "database/project/daos/relation_dao.h"
#include "database/project/project_database.h"
#include "features/relations/application/relation_display_service.h"

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::seconds;

const QString kAsset = QStringLiteral("asset-00000001");

// Relations 1-25 go out from the first asset, 26-50 come into it.
const char* const kRelationFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO assets (id, project_id, name, description, type, created_at, updated_at) "
    "SELECT printf('asset-%08d', i), 'project-1', printf('Asset %05d', i * 7919 % 100000), "
    "'A prop of the harbour district, seen in chapter ' || (i % 40), 'prop', 1700000000 + i, 1700000000 + i FROM n; "
    "WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < 50) "
    "INSERT INTO asset_relations (id, project_id, source_asset_id, target_asset_id, relation_type, created_at) "
    "SELECT printf('relation-%02d', j), 'project-1', "
    "CASE WHEN j <= 25 THEN 'asset-00000001' ELSE printf('asset-%08d', j * 1999) END, "
    "CASE WHEN j <= 25 THEN printf('asset-%08d', j * 1999) ELSE 'asset-00000001' END, "
    "CASE WHEN j % 2 = 0 THEN 'wears' ELSE 'ally_of' END, 1700000000 FROM m;";

void BM_RelationListOfOneAsset(benchmark::State& state) {
  zelk::bench::application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(kRelationFill)) {
    state.SkipWithError("the project was not made");
    return;
  }
  zelk::RelationDisplayService service(*fixture.database);
  zelk::RelationDao relations(*fixture.database);
  const auto queries = [&] {
    return relations.getOutgoingRelations(kAsset).size() + relations.getIncomingRelations(kAsset).size();
  };
  // Warm the page cache and the statement cache on both sides.
  service.forAsset(kAsset);
  queries();

  double list = 0;
  double alone = 0;
  for (auto _ : state) {
    std::size_t items = 0;
    list += seconds([&] { items = service.forAsset(kAsset).size(); });
    state.PauseTiming();
    std::size_t rows = 0;
    alone += seconds([&] { rows = queries(); });
    if (items != 50 || rows != 50) {
      state.SkipWithError("a list came back short");
      return;
    }
    state.ResumeTiming();
  }
  state.counters["list_ms"] = list * 1000 / static_cast<double>(state.iterations());
  state.counters["relation_queries_ms"] = alone * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_vs_relation_queries"] = list / alone;
}

}  // namespace

BENCHMARK(BM_RelationListOfOneAsset)->Unit(benchmark::kMillisecond)->Iterations(200);
