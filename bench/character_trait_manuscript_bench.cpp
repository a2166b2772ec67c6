// The manuscript of trait extraction on a 300-chapter novel of 10 scenes per
// chapter (each scene with a draft of about 200 characters, so that all 300 chapters are read), the character
// named in 10 chapters spread over the novel (targets: built within 60 ms,
// `manuscript_ms`, with no gap over 50 ms between ticks of a 5 ms timer on
// the UI thread, `longest_ui_gap_ms`).
//
// What scripts/bench-check reads:
// bench-check: BM_TraitManuscriptOf300Chapters manuscript_ms <= 60
// bench-check: BM_TraitManuscriptOf300Chapters longest_ui_gap_ms <= 50
#include "bench_support.h"
#include "core/async/launch.h"
#include "database/project/project_database.h"
#include "features/character/application/character_trait_extraction_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;

QByteArray novelOf300Chapters() {
  return QByteArrayLiteral(
      "INSERT INTO stories (asset_id, project_id, title) VALUES ('story-1', 'project-1', 'Saga');"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
      "INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
      "SELECT printf('chapter-%03d', i), 'story-1', printf('Chapter %d', i + 1), i + 1, i FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
      "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, created_at, updated_at) "
      "SELECT printf('scene-%04d', i), 'story-1', printf('chapter-%03d', i / 10), printf('Scene %d', i + 1), "
      "i % 10 + 1, i % 10, 0, 0 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
      "INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
      "SELECT printf('scene-%04d_draft', i), printf('scene-%04d', i), 'draft', "
      "CASE WHEN i % 300 = 5 THEN 'Ilse Varn stood at the toll gate. ' ELSE '' END || "
      "replace(hex(zeroblob(3)), '00', 'The harbour lamps burned low as the boats came in one by one. '), 0 FROM n;");
}

QCoro::Task<void> buildInto(zelk::ProjectDatabase* database, QString* manuscript, bool* done) {
  *manuscript = co_await zelk::CharacterTraitExtractionService::buildManuscript(
      *database, QStringLiteral("Ilse Varn"), QStringLiteral("project-1"), QStringLiteral("story-1"));
  *done = true;
}

void BM_TraitManuscriptOf300Chapters(benchmark::State& state) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(novelOf300Chapters())) {
    state.SkipWithError("the rows were not made");
    return;
  }
  double worstMs = 0;
  qint64 longestGap = 0;
  qsizetype length = 0;
  for (auto _ : state) {
    QString manuscript;
    bool done = false;
    QElapsedTimer sinceTick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticks.start(5);
    zelk::async::launch(buildInto(fixture.database.get(), &manuscript, &done));
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    worstMs = std::max(worstMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    longestGap = std::max(longestGap, sinceTick.elapsed());
    length = manuscript.size();
  }
  state.counters["manuscript_ms"] = worstMs;
  state.counters["longest_ui_gap_ms"] = static_cast<double>(longestGap);
  state.counters["manuscript_units"] = static_cast<double>(length);
}

}  // namespace

BENCHMARK(BM_TraitManuscriptOf300Chapters)->Unit(benchmark::kMillisecond)->Iterations(5);
