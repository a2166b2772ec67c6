// The poster kit on a large poster.
//
// BM_PosterFirstOpen: a blueprint with 39 image slots, each holding a
// different 12-megapixel JPEG, shown at 1920x1080. Measured from building
// the poster until every slot draws its picture, with the longest gap
// between ticks of a 5 ms UI timer meanwhile, then a second poster over the
// same files (decodes cached). `extra_peak_mb` is the growth of the
// process's peak resident size over the whole run. Targets: first paint
// under 2 s, no gap over 100 ms, second open under 200 ms, peak under 300 MB.
//
// BM_PosterResize: the shown poster resized by one step (1920x1080 and
// 1880x1040 in turn), relaid out and painted at once. Target: 16 ms a step.
//
// What scripts/bench-check reads:
// bench-check: BM_PosterFirstOpen first_paint_ms < 2000
// bench-check: BM_PosterFirstOpen longest_ui_gap_ms <= 100
// bench-check: BM_PosterFirstOpen second_open_ms < 200
// bench-check: BM_PosterFirstOpen extra_peak_mb < 300
// bench-check: BM_PosterResize real_time <= 16
#include "bench_support.h"
#include "core/images/cover_image_cache.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>


#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

constexpr int kSlots = 39;

// 39 copies of one 4000x3000 JPEG, each its own file.
const QTemporaryDir& photographs() {
  static QTemporaryDir folder;
  static bool made = false;
  if (!made) {
    made = true;
    zelk::bench::writeGradientPhotographs(folder.path(), kSlots, QColor(30, 50, 110), QColor(230, 170, 90));
  }
  return folder;
}

zelk::PosterBlueprint manySlots() {
  zelk::PosterBlueprint blueprint;
  for (int panel = 0; panel < 3; ++panel) {
    QStringList labels;
    for (int n = 1; n <= 13; ++n) labels << QStringLiteral("View %1").arg(panel * 13 + n);
    blueprint.panels.push_back(
        {zelk::posterRect(14, 14 + panel * 336, 1522, 338 + panel * 336),
         zelk::PosterSlotsBlock{.prefix = QStringLiteral("s%1").arg(panel), .labels = labels, .columns = 7},
         QStringLiteral("Panel %1").arg(panel + 1)});
  }
  return blueprint;
}

zelk::PosterDocument filled() {
  zelk::PosterDocument document;
  int file = 0;
  for (int panel = 0; panel < 3; ++panel) {
    for (int n = 1; n <= 13; ++n) {
      document.images.set(zelk::posterKey(QStringLiteral("s%1").arg(panel), n),
                          photographs().filePath(QStringLiteral("photo-%1.jpg").arg(++file)));
    }
  }
  return document;
}

int drawnCount(const zelk::BlueprintPoster& poster) {
  // The stack lives in the canvas's graphics proxy, outside the widget tree.
  const QList<zelk::PosterImageSlot*> found = poster.stack()->findChildren<zelk::PosterImageSlot*>();
  return static_cast<int>(
      std::count_if(found.begin(), found.end(), [](zelk::PosterImageSlot* slot) { return slot->showsImage(); }));
}

bool allDrawn(const zelk::BlueprintPoster& poster) { return drawnCount(poster) == kSlots; }

int g_drawn = 0;

// Shows the poster until every picture is drawn; the longest tick gap.
qint64 openUntilDrawn(const zelk::PosterDocument& document) {
  qint64 longest = 0;
  QElapsedTimer sinceTick;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  sinceTick.start();
  ticks.start(5);
  zelk::BlueprintPoster poster(manySlots(), QStringLiteral("Many"), document, {}, {}, {});
  poster.resize(1920, 1080);
  poster.show();
  QElapsedTimer bound;
  bound.start();
  while (!allDrawn(poster) && bound.elapsed() < 60'000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  poster.repaint();
  g_drawn = drawnCount(poster);
  return longest;
}

void BM_PosterFirstOpen(benchmark::State& state) {
  application();
  const zelk::PosterDocument document = filled();
  const long peakBefore = zelk::bench::peakResidentKilobytes();
  double first = 0;
  double second = 0;
  qint64 longest = 0;
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    first += seconds([&] { longest = std::max(longest, openUntilDrawn(document)); });
    second += seconds([&] { openUntilDrawn(document); });
  }
  state.counters["first_paint_ms"] = first * 1000 / static_cast<double>(state.iterations());
  state.counters["second_open_ms"] = second * 1000 / static_cast<double>(state.iterations());
  state.counters["longest_ui_gap_ms"] = static_cast<double>(longest);
  state.counters["extra_peak_mb"] = static_cast<double>(zelk::bench::peakResidentKilobytes() - peakBefore) / 1024.0;
  state.counters["slots_drawn"] = g_drawn;
}
BENCHMARK(BM_PosterFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PosterResize(benchmark::State& state) {
  application();
  zelk::BlueprintPoster poster(manySlots(), QStringLiteral("Many"), filled(), {}, {}, {});
  poster.resize(1920, 1080);
  poster.show();
  QElapsedTimer bound;
  bound.start();
  while (!allDrawn(poster) && bound.elapsed() < 60'000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  bool larger = false;
  for (auto _ : state) {
    larger = !larger;
    poster.resize(larger ? QSize(1920, 1080) : QSize(1880, 1040));
    QCoreApplication::sendPostedEvents();
    poster.repaint();
  }
  // Decodes for the new slot sizes finish before the poster goes.
  while (zelk::CoverImageCache::instance().isDecoding()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
BENCHMARK(BM_PosterResize)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
