// Story exports and lore-link retargeting at scale. Targets, against
// references in the same run: exporting a story of 1,000 scenes and 500,000
// words takes, as DOCX, at most 2x its Markdown export, and as Markdown at
// most 2x one SELECT of its draft rows plus writing the same bytes to a file
// (`reference_ms`); retargeting 200,000 beats (about 100 MB, 1 % holding the
// link) takes at most 2x one plain SELECT of the same rows
// (`plain_select_ms`), with no gap of the UI thread's event loop over 50 ms
// (`longest_gap_ms`) and a peak memory that does not grow with the project
// (`peak_growth_mb`).
//
// What scripts/bench-check reads:
// bench-check: BM_StoryExportMarkdown real_time <= 2 * reference_ms
// bench-check: BM_StoryExportDocx real_time <= 2 * BM_StoryExportMarkdown:real_time
// bench-check: BM_LoreRetarget200000Beats real_time <= 2 * plain_select_ms
// bench-check: BM_LoreRetarget200000Beats longest_gap_ms <= 50
#include "bench_support.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/story_scenes.h"
#include "features/bible/data/lore_backlink_service.h"
#include "features/story/application/story_exporters.h"
#include "features/story/data/story_repository_impl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

template <typename T>
QCoro::Task<void> keepResult(QCoro::Task<T> task, std::optional<T>* result, QEventLoop* loop) {
  result->emplace(co_await task);
  loop->quit();
}

// Runs the event loop until the task has finished; `gap` gets the longest
// time between two turns of the loop meanwhile.
template <typename T>
T awaitTask(QCoro::Task<T> task, double* gapMs = nullptr) {
  std::optional<T> result;
  QEventLoop loop;
  QElapsedTimer sinceTurn;
  sinceTurn.start();
  double longest = 0;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(sinceTurn.nsecsElapsed()) / 1e6);
    sinceTurn.restart();
  });
  ticks.start(0);
  QCoro::Task<void> running = keepResult(std::move(task), &result, &loop);
  if (!result) loop.exec();
  if (gapMs != nullptr) *gapMs = longest;
  return std::move(*result);
}

// 1,000 scenes in 50 chapters, each with a draft of 500 words.
QByteArray exportFill() {
  return QByteArrayLiteral(
      "INSERT INTO stories (asset_id, project_id, title, synopsis) VALUES ('story-1', 'project-1', 'Saga', 'A tale');"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
      "INSERT INTO story_chapters (id, story_id, title, chapter_number) "
      "SELECT printf('chapter-%02d', i), 'story-1', printf('Chapter %d', i + 1), i + 1 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
      "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
      "SELECT printf('scene-%04d', i), 'story-1', printf('chapter-%02d', i / 20), printf('Scene %d', i + 1), "
      "i % 20 + 1, 0, 0 FROM n;"
      "WITH RECURSIVE w(k, t) AS (SELECT 0, '' UNION ALL SELECT k + 1, t || 'harbour lamps & boats ' || "
      "CASE WHEN k % 10 = 9 THEN char(10) ELSE '' END FROM w WHERE k < 125) "
      "INSERT INTO scene_beats (id, scene_id, beat_type, content) "
      "SELECT s.id || '_draft', s.id, 'draft', (SELECT t FROM w WHERE k = 125) FROM story_scenes s;");
}

void exportBenchmark(benchmark::State& state, bool docx) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(exportFill())) {
    state.SkipWithError("the rows were not made");
    return;
  }
  zelk::ProjectDatabase& database = *fixture.database;
  zelk::StoryRepositoryImpl repository(database, QStringLiteral("project-1"), zelk::SystemClock::instance());
  QTemporaryDir out;
  for (auto _ : state) {
    const QString file =
        docx ? awaitTask(zelk::StoryDocxExporter().writeExport(&repository, QStringLiteral("story-1"), out.path(),
                                                               out.path()))
             : awaitTask(zelk::StoryMarkdownExporter().writeExport(&repository, QStringLiteral("story-1"), out.path(),
                                                                   out.path()));
    benchmark::DoNotOptimize(file.size());
  }
  const QByteArray bytes =
      zelk::StoryMarkdownExporter().exportStory(repository, QStringLiteral("story-1")).toUtf8();
  double referenceMs = 0;
  for (int run = 0; run < 5; ++run) {
    referenceMs += 1000.0 * seconds([&] {
      benchmark::DoNotOptimize(database.sceneBeats().select(
          {.where = zelk::db::SceneBeatsTable::beatType.equals(QStringLiteral("draft"))}));
      QFile file(out.filePath(QStringLiteral("reference.md")));
      if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.flush();
        ::fsync(file.handle());
      }
    });
  }
  state.counters["reference_ms"] = referenceMs / 5;
  state.counters["markdown_mb"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_StoryExportMarkdown(benchmark::State& state) { exportBenchmark(state, false); }
void BM_StoryExportDocx(benchmark::State& state) { exportBenchmark(state, true); }

// 200,000 beats of about 500 bytes in 2,000 scenes; every hundredth links
// to Arin.
QByteArray retargetFill() {
  return QByteArrayLiteral(
      "INSERT INTO stories (asset_id, project_id, title) VALUES ('story-1', 'project-1', 'Saga');"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
      "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
      "SELECT printf('scene-%04d', i), 'story-1', 'chapter', 'Scene', 1, 0, 0 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999) "
      "INSERT INTO scene_beats (id, scene_id, content) "
      "SELECT printf('beat-%06d', i), printf('scene-%04d', i / 100), "
      "CASE WHEN i % 100 = 0 THEN 'They met [[Arin]] at the gate. ' ELSE 'They met Arin at the gate. ' END || "
      "substr(replace(hex(zeroblob(240)), '00', 'ab '), 1, 460) FROM n;");
}

void BM_LoreRetarget200000Beats(benchmark::State& state) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(retargetFill())) {
    state.SkipWithError("the rows were not made");
    return;
  }
  zelk::ProjectDatabase& database = *fixture.database;
  const long peakBefore = zelk::bench::peakResidentKilobytes();
  double longestGap = 0;
  bool forward = true;
  int rewritten = 0;
  for (auto _ : state) {
    double gap = 0;
    // As under the rename command: one transaction held across the waits.
    zelk::sql::Transaction held(database, zelk::sql::Transaction::Kind::HeldAcrossWaits);
    rewritten = awaitTask(zelk::LoreBacklinkService::retargetOccurrences(
                              &database, QStringLiteral("project-1"), forward ? QStringLiteral("Arin") : QStringLiteral("Bo"),
                              forward ? QStringLiteral("Bo") : QStringLiteral("Arin")),
                          &gap);
    held.commit();
    longestGap = std::max(longestGap, gap);
    forward = !forward;
  }
  const long peakAfter = zelk::bench::peakResidentKilobytes();
  double plainMs = 0;
  for (int run = 0; run < 3; ++run) {
    plainMs += 1000.0 * seconds([&] {
      benchmark::DoNotOptimize(database.query(QStringLiteral(R"(SELECT "rowid", "id", "content" FROM "scene_beats")")));
    });
  }
  state.counters["rewritten"] = rewritten;
  state.counters["plain_select_ms"] = plainMs / 3;
  state.counters["longest_gap_ms"] = longestGap;
  state.counters["peak_growth_mb"] = static_cast<double>(peakAfter - peakBefore) / 1024.0;
}

BENCHMARK(BM_StoryExportMarkdown)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StoryExportDocx)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoreRetarget200000Beats)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
