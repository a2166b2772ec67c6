// The project overview's cast and faction rows, four characters and three
// factions each showing its own 6000x4000 JPEG (an ordinary camera photo),
// built and shown until every picture is drawn. `longest_ui_hold_ms` is the
// longest the UI thread was held meanwhile (see ui_hold_probe.h; target
// under 50 ms), `longest_ui_gap_ms` the longest plain gap between the
// probe's ticks, load of the machine included; `all_drawn_ms` the time until
// the last picture is drawn; `extra_peak_mb` the growth of the peak
// resident size over the runs.
//
// What scripts/bench-check reads:
// bench-check: BM_ProjectOverviewCameraPictures longest_ui_hold_ms < 50
// bench-check: BM_ProjectOverviewCameraPictures pictures_drawn >= 7
#include "bench_support.h"
#include "ui_hold_probe.h"
#include "core/images/cover_image_cache.h"
#include "core/images/cover_image_view.h"
#include "features/projects/presentation/overview_entry_row.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::peakMemoryMegabytes;
using zelk::bench::resetPeakMemory;
using zelk::bench::statusMegabytes;
using zelk::bench::writeCameraJpeg;

constexpr int kOverviewCast = 4;
constexpr int kOverviewFactions = 3;

// Seven files of one 6000x4000 JPEG: each is decoded for itself.
const QTemporaryDir& overviewPhotographs() {
  static QTemporaryDir folder;
  static const bool made = [] {
    const QString first = folder.filePath(QStringLiteral("photo-1.jpg"));
    if (!writeCameraJpeg(first, 30, QSize(6000, 4000))) return false;
    for (int n = 2; n <= kOverviewCast + kOverviewFactions; ++n) {
      QFile::copy(first, folder.filePath(QStringLiteral("photo-%1.jpg").arg(n)));
    }
    return true;
  }();
  (void)made;
  return folder;
}

std::vector<zelk::OverviewEntry> overviewEntries(const QString& kind, int first, int count) {
  std::vector<zelk::OverviewEntry> out;
  for (int n = first; n < first + count; ++n) {
    out.push_back({kind + QString::number(n), kind + QString::number(n),
                   overviewPhotographs().filePath(QStringLiteral("photo-%1.jpg").arg(n))});
  }
  return out;
}

int overviewDrawn(const QWidget& page) {
  int count = 0;
  for (const zelk::CoverImageView* view : page.findChildren<zelk::CoverImageView*>()) count += view->showsImage();
  return count;
}

// The two rows on a page of their own, shown.
void showRows(QWidget& page, const std::vector<zelk::OverviewEntry>& cast,
              const std::vector<zelk::OverviewEntry>& factions) {
  auto* rows = new QVBoxLayout(&page);
  rows->addWidget(new zelk::OverviewEntryRow(cast, kOverviewCast, QStringLiteral("Character"), QStringLiteral("cast"), {}));
  rows->addWidget(
      new zelk::OverviewEntryRow(factions, kOverviewFactions, QStringLiteral("Faction"), QStringLiteral("faction"), {}));
  page.resize(1400, 260);
  page.show();
}

void BM_ProjectOverviewCameraPictures(benchmark::State& state) {
  application();
  const std::vector<zelk::OverviewEntry> cast = overviewEntries(QStringLiteral("character-"), 1, kOverviewCast);
  const std::vector<zelk::OverviewEntry> factions = overviewEntries(QStringLiteral("faction-"), kOverviewCast + 1, kOverviewFactions);
  {
    // What the process does once for its first window (fonts, the platform's
    // surfaces) is not the pictures' doing: the rows are shown once without
    // them first.
    std::vector<zelk::OverviewEntry> plain = cast;
    plain.insert(plain.end(), factions.begin(), factions.end());
    for (zelk::OverviewEntry& entry : plain) entry.imagePath.reset();
    QWidget page;
    showRows(page, {plain.begin(), plain.begin() + kOverviewCast}, {plain.begin() + kOverviewCast, plain.end()});
    page.repaint();
    QCoreApplication::processEvents();
  }
  const double residentBefore = statusMegabytes("VmRSS:");
  resetPeakMemory();
  double longestHold = 0;
  double longestGap = 0;
  double total = 0;
  int shown = 0;
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    zelk::bench::UiHoldProbe probe;
    QElapsedTimer elapsed;
    elapsed.start();
    QWidget page;
    showRows(page, cast, factions);
    // Waits for events, with the probe's ticks among them, rather than
    // spinning: a spinning UI thread is taken by the kernel for a busy one.
    while (overviewDrawn(page) < kOverviewCast + kOverviewFactions && elapsed.elapsed() < 60'000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    page.repaint();
    total += static_cast<double>(elapsed.elapsed());
    longestHold = std::max(longestHold, probe.longestHoldMs());
    longestGap = std::max(longestGap, probe.longestGapMs());
    shown = overviewDrawn(page);
  }
  state.counters["longest_ui_hold_ms"] = longestHold;
  state.counters["longest_ui_gap_ms"] = longestGap;
  state.counters["all_drawn_ms"] = total / static_cast<double>(state.iterations());
  state.counters["pictures_drawn"] = shown;
  state.counters["extra_peak_mb"] = peakMemoryMegabytes() - residentBefore;
}

}  // namespace

BENCHMARK(BM_ProjectOverviewCameraPictures)->Unit(benchmark::kMillisecond)->Iterations(3);
