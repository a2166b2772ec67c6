// Opening the story workspace on a story of 1,000 scenes in 50 chapters
// (20,000 beat rows): from building the screen to its first complete paint
// with the chapter tree and the first scene's draft shown. Target: at most
// 2x the hierarchy load alone (`hierarchy_ms`, the full tree read in the
// same run).
//
// What scripts/bench-check reads:
// bench-check: BM_StoryWorkspaceFirstPaintOf1000Scenes real_time <= 2 * hierarchy_ms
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

void BM_StoryWorkspaceFirstPaintOf1000Scenes(benchmark::State& state) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(zelk::bench::storyOf1000ScenesFill())) {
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
