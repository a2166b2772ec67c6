// One frame of the timeline view over a 3-hour scene with 5,000 clips on
// its eleven tracks at 160 px/s: the track area painted after a scroll of
// a screen width, and after a zoom (80 and 160 px/s in turn). Target: at
// most 16 ms for each frame (`budget_ms`), whatever the timeline's length:
// only the exposed part is laid out and drawn.
//
// What scripts/bench-check reads:
// bench-check: BM_TimelineFrameAfterScroll real_time <= 16
// bench-check: BM_TimelineFrameAfterZoom real_time <= 16
#include "bench_support.h"
#include "database/project/enums/timeline_enums.h"
#include "features/story/presentation/timeline_workspace_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using zelk::TimelineClipModel;
using zelk::TimelineWorkspaceScreen;

constexpr double kThreeHours = 3 * 60 * 60;

std::vector<TimelineClipModel> clips() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> start(0, kThreeHours - 12);
  std::uniform_real_distribution<double> length(0.5, 12);
  std::vector<TimelineClipModel> out;
  for (int i = 0; i < 5000; ++i) {
    const auto track = zelk::kTimelineTrackTypes[static_cast<std::size_t>(i) % zelk::kTimelineTrackTypes.size()];
    out.push_back({QStringLiteral("clip-%1").arg(i), zelk::toText(track), start(random), length(random),
                   QStringLiteral("Clip %1 of the long scene, with a label longer than most clips are wide").arg(i),
                   std::nullopt, QStringLiteral("action"), QStringLiteral("{}")});
  }
  return out;
}

QCoro::Task<void> noMove(TimelineClipModel, TimelineClipModel) { co_return; }

std::unique_ptr<TimelineWorkspaceScreen> shownScreen() {
  auto screen = std::make_unique<TimelineWorkspaceScreen>(QStringLiteral("The long night"), kThreeHours, clips(), noMove);
  screen->resize(1600, 900);
  screen->show();
  screen->zoomIn();
  QApplication::processEvents();
  return screen;
}

void BM_TimelineFrameAfterScroll(benchmark::State& state) {
  zelk::bench::application();
  const auto screen = shownScreen();
  QScrollBar* bar = screen->trackArea()->horizontalScrollBar();
  QWidget* viewport = screen->trackArea()->viewport();
  int position = 0;
  for (auto _ : state) {
    position = (position + viewport->width()) % std::max(1, bar->maximum());
    QElapsedTimer timer;
    timer.start();
    bar->setValue(position);
    viewport->repaint();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  state.counters["budget_ms"] = 16;
}

void BM_TimelineFrameAfterZoom(benchmark::State& state) {
  zelk::bench::application();
  const auto screen = shownScreen();
  QWidget* viewport = screen->trackArea()->viewport();
  screen->trackArea()->horizontalScrollBar()->setValue(screen->trackArea()->horizontalScrollBar()->maximum() / 2);
  bool in = false;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    if (in) {
      screen->zoomIn();
    } else {
      screen->zoomOut();
    }
    in = !in;
    viewport->repaint();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  state.counters["budget_ms"] = 16;
}

}  // namespace

BENCHMARK(BM_TimelineFrameAfterScroll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_TimelineFrameAfterZoom)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
