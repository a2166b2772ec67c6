// The status bar's recompute (chapters, scenes, words and assets of one
// project) on a project of 2,000 scenes whose draft beats hold 1,000,000
// words, with as many action beats beside them. The target is at most 30 ms
// per recompute in the release build. For scale, `reference_ms` is SQLite
// alone summing the lengths of the same draft texts in the same run;
// `ratio_vs_text_scan` is the recompute divided by it.
//
// What scripts/bench-check reads:
// bench-check: BM_ProjectStatusFiguresRecompute recompute_ms <= 30
#include "bench_support.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/projects/data/project_overview_reader.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

constexpr int kScenes = 2'000;
constexpr int kWordsPerDraft = 500;

// One story of 100 chapters; each scene has a draft of 500 words (mixed
// with non-ASCII ones) and an action beat that is not counted.
const char* const kStatusFill =
    "BEGIN;"
    "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
    "VALUES ('story-1', 'project-1', 'Saga', 'story', 1700000000, 1700000000);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
    "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
    "SELECT 'asset-' || i, 'project-1', 'Prop ' || i, 'prop', 1700000000 + i, 1700000000 + i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
    "INSERT INTO story_chapters (id, story_id, title, chapter_number) "
    "SELECT 'chapter-' || i, 'story-1', 'Chapter ' || i, i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
    "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
    "SELECT 'scene-' || i, 'story-1', 'chapter-' || (1 + i % 100), 'Scene ' || i, i, 1700000000, 1700000000 FROM n;"
    "INSERT INTO scene_beats (id, scene_id, beat_type, content) "
    "SELECT id || '_draft', id, 'draft', replace(hex(zeroblob(250)), '00', 'kabut  café' || char(10))"
    " FROM story_scenes;"
    "INSERT INTO scene_beats (id, scene_id, beat_type, content) "
    "SELECT id || '_action', id, 'action', 'The fog rolls in over the valley.' FROM story_scenes;"
    "COMMIT;";

void BM_ProjectStatusFiguresRecompute(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  if (!runSqliteShell(path, kStatusFill)) {
    state.SkipWithError("the project was not made");
    return;
  }
  const std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(path);
  const QString project = QStringLiteral("project-1");
  const QString reference = QStringLiteral(
      "SELECT sum(length(\"content\")) FROM \"scene_beats\" WHERE \"beat_type\" = 'draft' AND \"scene_id\" IN "
      "(SELECT \"id\" FROM \"story_scenes\" WHERE \"story_id\" IN "
      "(SELECT \"id\" FROM \"assets\" WHERE \"project_id\" = ? AND \"type\" = 'story'))");
  // Warm the page cache and the statement cache.
  zelk::ProjectOverviewData figures = zelk::readProjectFigures(*database, project);
  database->query(reference, {project});
  if (figures.scenes != kScenes || figures.words != std::int64_t{kScenes} * kWordsPerDraft) {
    state.SkipWithError("the figures are wrong");
    return;
  }

  double ours = 0;
  double scan = 0;
  for (auto _ : state) {
    ours += seconds([&] { figures = zelk::readProjectFigures(*database, project); });
    state.PauseTiming();
    scan += seconds([&] { database->query(reference, {project}); });
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(figures);
  const double runs = static_cast<double>(state.iterations());
  state.counters["recompute_ms"] = ours * 1000 / runs;
  state.counters["reference_ms"] = scan * 1000 / runs;
  state.counters["ratio_vs_text_scan"] = ours / scan;
  state.counters["words"] = static_cast<double>(figures.words);
}

}  // namespace

BENCHMARK(BM_ProjectStatusFiguresRecompute)->Unit(benchmark::kMillisecond)->Iterations(20);
