// The cast of one novel in a project of 10,000 characters holding 10,000
// narrative assignments across 50 novels (another project's as many rows
// beside them). Target: under 100 ms. `rows_read_ms` reads the two tables'
// rows of the project with plain selects, the floor any loader pays; the
// ratio shows what indexing, filtering and sorting add to it.
//
// What scripts/bench-check reads:
// bench-check: BM_StoryCastOfOneNovel real_time < 100
#include "bench_support.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/character_narrative_assignments.h"
#include "features/narrative/application/story_cast_loader.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

// Characters "c-…" in project-1 and "o-…" in project-2, each holding one
// assignment; names in a scrambled order, so the sort has work to do.
QByteArray fill(const char* prefix, const char* project) {
  return QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
             "INSERT INTO characters (asset_id, project_id, display_name, biography, personality) "
             "SELECT printf('{prefix}-%05d', i), '{project}', printf('Name %05d', i * 7919 % 10000), "
             "'A sailor of the harbour', 'Calm' FROM n;"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
             "INSERT INTO character_narrative_assignments (project_id, novel_workspace_id, character_id, roles, "
             "importance, pov) SELECT '{project}', printf('novel-%02d', i % 50), printf('{prefix}-%05d', i), "
             "'protagonist,supporting', CASE i % 4 WHEN 0 THEN 'major' WHEN 1 THEN 'minor' "
             "WHEN 2 THEN 'supporting' END, 'yes' FROM n;")
      .replace(QStringLiteral("{prefix}"), QLatin1String(prefix))
      .replace(QStringLiteral("{project}"), QLatin1String(project))
      .toUtf8();
}

void BM_StoryCastOfOneNovel(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  if (!runSqliteShell(path, fill("c", "project-1") + fill("o", "project-2"))) {
    state.SkipWithError("the rows were not made");
    return;
  }
  const std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(path);
  const zelk::StoryCastLoader loader(*database, QStringLiteral("project-1"));
  std::size_t castSize = 0;
  for (auto _ : state) {
    const std::vector<zelk::StoryCastEntry> cast = loader.load(QStringLiteral("novel-07"));
    castSize = cast.size();
    benchmark::DoNotOptimize(cast.data());
  }
  double rowsReadMs = 0;
  for (int run = 0; run < 5; ++run) {
    rowsReadMs += 1000.0 * seconds([&] {
      using Table = zelk::db::CharacterNarrativeAssignmentsTable;
      benchmark::DoNotOptimize(database->characterNarrativeAssignments().select(
          {.where = Table::projectId.equals(QStringLiteral("project-1"))}));
      benchmark::DoNotOptimize(database->characterDao().getAllCharacters(QStringLiteral("project-1")));
    });
  }
  state.counters["cast_size"] = static_cast<double>(castSize);
  state.counters["rows_read_ms"] = rowsReadMs / 5;
}

BENCHMARK(BM_StoryCastOfOneNovel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
