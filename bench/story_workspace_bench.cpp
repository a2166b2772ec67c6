// Opening the story workspace on a story of 1,000 scenes in 50 chapters
// (20,000 beat rows): from building the screen to its first complete paint
// with the chapter tree and the first scene's draft shown. Target: at most
// 2x the hierarchy load alone (`hierarchy_ms`, the full tree read in the
// same run).
#include "bench_support.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/presentation/story_workspace_screen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

QByteArray workspaceStoryFill() {
  return QByteArrayLiteral(
      "INSERT INTO stories (asset_id, project_id, title) VALUES ('story-1', 'project-1', 'Saga');"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
      "INSERT INTO story_chapters (id, story_id, title, chapter_number) "
      "SELECT printf('chapter-%02d', i), 'story-1', printf('Chapter %d', i + 1), i + 1 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
      "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
      "SELECT printf('scene-%04d', i), 'story-1', printf('chapter-%02d', i / 20), printf('Scene %d', i + 1), "
      "i % 20 + 1, 0, 0 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
      "INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
      "SELECT CASE WHEN i % 20 = 0 THEN printf('scene-%04d_draft', i / 20) ELSE printf('beat-%05d', i) END, "
      "printf('scene-%04d', i / 20), CASE WHEN i % 20 = 0 THEN 'draft' ELSE 'action' END, "
      "printf('The harbour lamps burned low as the boats came in, line %d of the tale.', i), i % 20 FROM n;");
}

void BM_StoryWorkspaceFirstPaintOf1000Scenes(benchmark::State& state) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(workspaceStoryFill())) {
    state.SkipWithError("the rows were not made");
    return;
  }
  auto repository = std::make_shared<zelk::StoryRepositoryImpl>(*fixture.database, QStringLiteral("project-1"),
                                                                 zelk::SystemClock::instance());
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    zelk::StoryWorkspaceInputs inputs;
    inputs.storyId = QStringLiteral("story-1");
    inputs.repository = repository;
    auto screen = std::make_unique<zelk::StoryWorkspaceScreen>(std::move(inputs));
    screen->resize(1360, 820);
    screen->show();
    while (!screen->selectedSceneId()) QApplication::processEvents();
    QApplication::processEvents();
    benchmark::DoNotOptimize(screen->grab());
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    screen.reset();
    QApplication::processEvents();
  }
  double hierarchyMs = 0;
  for (int run = 0; run < 5; ++run) {
    hierarchyMs += 1000.0 * seconds([&] { benchmark::DoNotOptimize(repository->getStoryHierarchy("story-1")); });
  }
  state.counters["hierarchy_ms"] = hierarchyMs / 5;
}

}  // namespace

BENCHMARK(BM_StoryWorkspaceFirstPaintOf1000Scenes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
