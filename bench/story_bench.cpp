// A story of 1,000 scenes in 50 chapters with 20,000 beat rows (a draft and
// 19 beats per scene). Targets, each against a reference in the same run:
// the hierarchy loads in at most 3x one plain SELECT per table of the same
// rows (`plain_select_ms`); the novel search takes at most 3x one SELECT of
// the beats (`beats_select_ms`); one edit of a 1 MB draft holds the UI
// thread for at most 5 ms (the coordinator and the journal hand-off; the
// file is written on a worker).
//
// What scripts/bench-check reads:
// bench-check: BM_StoryHierarchyOf1000Scenes real_time <= 3 * plain_select_ms
// bench-check: BM_NovelSearchOver20000Beats real_time <= 3 * beats_select_ms
// bench-check: BM_AutosaveEditOf1MbDraft real_time <= 5
#include "bench_await.h"
#include "bench_support.h"
#include "core/platform/timer_source.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/scene_satellites.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/story_scenes.h"
#include "features/story/application/durable_autosave_coordinator.h"
#include "features/story/data/story_repository_impl.h"
#include "project_store/persistence/durable_draft_journal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

const QString kStoryProject = QStringLiteral("project-1");
const QString kStoryId = QStringLiteral("story-1");

using zelk::bench::await;

QCoro::Task<bool> finished(QCoro::Task<void> task) {
  co_await task;
  co_return true;
}

void BM_StoryHierarchyOf1000Scenes(benchmark::State& state) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(zelk::bench::storyOf1000ScenesFill())) {
    state.SkipWithError("the rows were not made");
    return;
  }
  zelk::ProjectDatabase& database = *fixture.database;
  zelk::StoryRepositoryImpl repository(database, kStoryProject, zelk::SystemClock::instance());
  std::size_t scenes = 0;
  for (auto _ : state) {
    const zelk::StoryHierarchy tree = repository.getStoryHierarchy(kStoryId);
    scenes = tree.scenes.size();
    benchmark::DoNotOptimize(tree.chapters.data());
  }
  double plainMs = 0;
  for (int run = 0; run < 5; ++run) {
    plainMs += 1000.0 * seconds([&] {
      benchmark::DoNotOptimize(database.stories().select({}));
      benchmark::DoNotOptimize(database.storyChapters().select({}));
      benchmark::DoNotOptimize(database.storyScenes().select({}));
      benchmark::DoNotOptimize(database.sceneBeats().select({}));
      benchmark::DoNotOptimize(database.sceneCharacters().select({}));
      benchmark::DoNotOptimize(database.sceneEnvironmentContexts().select({}));
    });
  }
  state.counters["scenes"] = static_cast<double>(scenes);
  state.counters["plain_select_ms"] = plainMs / 5;
}

void BM_NovelSearchOver20000Beats(benchmark::State& state) {
  application();
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(zelk::bench::storyOf1000ScenesFill())) {
    state.SkipWithError("the rows were not made");
    return;
  }
  zelk::ProjectDatabase& database = *fixture.database;
  zelk::StoryRepositoryImpl repository(database, kStoryProject, zelk::SystemClock::instance());
  std::size_t hits = 0;
  for (auto _ : state) {
    const std::vector<zelk::NovelSearchResult> results = await(repository.searchNovel(QStringLiteral("line 19")));
    hits = results.size();
  }
  double beatsMs = 0;
  for (int run = 0; run < 5; ++run) {
    beatsMs += 1000.0 * seconds([&] { benchmark::DoNotOptimize(database.sceneBeats().select({})); });
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["beats_select_ms"] = beatsMs / 5;
}

QCoro::Task<void> discardDraft(QString, QString) { co_return; }

// The time from the keystroke's call until the coordinator hands the UI
// thread back, then (untimed) until the entry is on disk.
void BM_AutosaveEditOf1MbDraft(benchmark::State& state) {
  application();
  QTemporaryDir folder;
  zelk::DurableDraftJournal journal(folder.filePath(QStringLiteral("draft-journal")), zelk::SystemClock::instance(),
                                    zelk::TimerSource::system());
  zelk::DurableAutosaveCoordinator coordinator(&discardDraft, &journal, zelk::TimerSource::system(), {});
  QString draft(1 << 20, QLatin1Char('a'));
  int edit = 0;
  for (auto _ : state) {
    draft[edit % draft.size()] = QLatin1Char('b' + edit % 20);
    ++edit;
    QElapsedTimer ui;
    ui.start();
    QCoro::Task<void> staging = coordinator.onDraftChanged(QStringLiteral("scene-1"), draft);
    state.SetIterationTime(static_cast<double>(ui.nsecsElapsed()) / 1e9);
    await(finished(std::move(staging)));
  }
  await(finished(coordinator.dispose()));
}

BENCHMARK(BM_StoryHierarchyOf1000Scenes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NovelSearchOver20000Beats)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AutosaveEditOf1MbDraft)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
