// Pictures from outside decoded by the picture decoder (a process of its
// own, bounded in memory and time) against Qt's own reader in this process.
// A cover of an ordinary 12-megapixel camera photo, 400 × 300, both ways:
// the bounded decode at most 1.3 times the time of the reader's. A phone's
// 108-megapixel photo as a 400 × 300 portrait: `decode_ms` the time of one
// decode, `decoder_peak_mb` the decoder's resident memory at its peak above
// what it held before. The decoders are started before the runs, as the
// app's are after its first pictures.
//
// What scripts/bench-check reads:
// bench-check: BM_TwelveMegapixelCoverBounded real_time <= 1.3 * BM_TwelveMegapixelCoverInProcess:real_time
// bench-check: BM_HundredEightMegapixelPortrait decode_ms < 1000
// bench-check: BM_HundredEightMegapixelPortrait decoder_peak_mb < 256
#include "bench_support.h"
#include "core/images/bounded_picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::writeCameraJpeg;

const QSize kBox(400, 300);

QString photograph(QSize size) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("photo-%1x%2.jpg").arg(size.width()).arg(size.height()));
  if (!QFileInfo::exists(path)) writeCameraJpeg(path, 30, size);
  return path;
}

QSize coverSize(QSize full) { return full.scaled(kBox, Qt::KeepAspectRatioByExpanding).expandedTo({1, 1}); }

void BM_TwelveMegapixelCoverInProcess(benchmark::State& state) {
  application();
  const QString file = photograph({4000, 3000});
  for (auto _ : state) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    reader.setScaledSize(coverSize(reader.size()));
    const QImage image = reader.read();
    if (image.size() != kBox) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_TwelveMegapixelCoverBounded(benchmark::State& state) {
  application();
  const QString file = photograph({4000, 3000});
  (void)zelk::pictures::decodeBounded(file, coverSize);
  for (auto _ : state) {
    const QImage image = zelk::pictures::decodeBounded(file, coverSize);
    if (image.size() != kBox) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_HundredEightMegapixelPortrait(benchmark::State& state) {
  application();
  const QString file = photograph({12000, 9000});
  (void)zelk::pictures::decodeBounded(photograph({4000, 3000}), coverSize);
  double total = 0;
  double peak = 0;
  for (auto _ : state) {
    zelk::pictures::DecodeCost cost;
    QImage image;
    total += zelk::bench::seconds([&] { image = zelk::pictures::decodeBounded(file, coverSize, cost); });
    if (image.size() != kBox || !cost.peakGrowth) state.SkipWithError("not decoded");
    peak = std::max(peak, double(cost.peakGrowth.value_or(0)) / (1 << 20));
  }
  state.counters["decode_ms"] = total * 1000 / double(state.iterations());
  state.counters["decoder_peak_mb"] = peak;
}

}  // namespace

BENCHMARK(BM_TwelveMegapixelCoverInProcess)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TwelveMegapixelCoverBounded)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HundredEightMegapixelPortrait)->Unit(benchmark::kMillisecond)->Iterations(5);
