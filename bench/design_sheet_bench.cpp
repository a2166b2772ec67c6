// The wardrobe design sheet with a picture in each of its 39 slots, each a
// different 12-megapixel JPEG, shown at 1920x1080: measured, as the poster
// kit's BM_PosterFirstOpen, from building the sheet until every slot draws
// its picture, with the longest gap between ticks of a 5 ms UI timer
// meanwhile, then a second sheet over the same files (decodes cached), and
// the growth of the process's peak resident size. Targets, those of the
// kit: first paint under 2 s, no gap over 100 ms, second open under 200 ms,
// peak under 300 MB.
//
// What scripts/bench-check reads:
// bench-check: BM_WardrobeSheetFirstOpen first_paint_ms < 2000
// bench-check: BM_WardrobeSheetFirstOpen longest_ui_gap_ms <= 100
// bench-check: BM_WardrobeSheetFirstOpen second_open_ms < 200
// bench-check: BM_WardrobeSheetFirstOpen extra_peak_mb < 300
#include "bench_support.h"
#include "core/images/cover_image_cache.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/wardrobe/presentation/wardrobe_poster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>


#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::peakResidentKilobytes;
using zelk::bench::seconds;

constexpr int kSheetSlots = 39;

QStringList wardrobeSlots() {
  QStringList slots{"emblem", "garment.front", "garment.side", "garment.back", "garment.inside", "main"};
  for (int n = 1; n <= 8; ++n) slots << QStringLiteral("component.%1").arg(n);
  for (int n = 1; n <= 6; ++n) slots << QStringLiteral("material.%1").arg(n) << QStringLiteral("accessory.%1").arg(n);
  for (int n = 1; n <= 3; ++n) slots << QStringLiteral("dimension.%1").arg(n);
  for (int n = 1; n <= 10; ++n) slots << QStringLiteral("closeup.%1").arg(n);
  return slots;
}

// One 4000x3000 JPEG per slot, each its own file.
const QTemporaryDir& sheetPhotographs() {
  static QTemporaryDir folder;
  static bool made = false;
  if (!made) {
    made = true;
    zelk::bench::writeGradientPhotographs(folder.path(), kSheetSlots, QColor(110, 40, 30), QColor(230, 190, 120));
  }
  return folder;
}

zelk::WardrobePosterData filledSheet() {
  zelk::WardrobePosterData data;
  data.name = QStringLiteral("Ember Court Coat");
  int file = 0;
  for (const QString& slot : wardrobeSlots()) {
    data.poster.images.set(slot, sheetPhotographs().filePath(QStringLiteral("photo-%1.jpg").arg(++file)));
  }
  return data;
}

int drawnSlots(const zelk::WardrobePoster& sheet) {
  const QList<zelk::PosterImageSlot*> found = sheet.stack()->findChildren<zelk::PosterImageSlot*>();
  return static_cast<int>(
      std::count_if(found.begin(), found.end(), [](zelk::PosterImageSlot* slot) { return slot->showsImage(); }));
}

int g_sheetDrawn = 0;

// Shows the sheet until every picture is drawn; the longest tick gap.
qint64 openSheetUntilDrawn(const zelk::WardrobePosterData& data) {
  qint64 longest = 0;
  QElapsedTimer sinceTick;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  sinceTick.start();
  ticks.start(5);
  zelk::WardrobePoster sheet(data, {});
  sheet.resize(1920, 1080);
  sheet.show();
  QElapsedTimer bound;
  bound.start();
  while (drawnSlots(sheet) < kSheetSlots && bound.elapsed() < 60'000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  sheet.repaint();
  g_sheetDrawn = drawnSlots(sheet);
  return longest;
}

void BM_WardrobeSheetFirstOpen(benchmark::State& state) {
  application();
  const zelk::WardrobePosterData data = filledSheet();
  const long peakBefore = peakResidentKilobytes();
  double first = 0;
  double second = 0;
  qint64 longest = 0;
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    first += seconds([&] { longest = std::max(longest, openSheetUntilDrawn(data)); });
    second += seconds([&] { openSheetUntilDrawn(data); });
  }
  state.counters["first_paint_ms"] = first * 1000 / static_cast<double>(state.iterations());
  state.counters["second_open_ms"] = second * 1000 / static_cast<double>(state.iterations());
  state.counters["longest_ui_gap_ms"] = static_cast<double>(longest);
  state.counters["extra_peak_mb"] = static_cast<double>(peakResidentKilobytes() - peakBefore) / 1024.0;
  state.counters["slots_drawn"] = g_sheetDrawn;
}
BENCHMARK(BM_WardrobeSheetFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
