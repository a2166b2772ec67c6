// Streamed SHA-256 of a large file against `openssl dgst -sha256` on the same
// file, in the same run. The counter `ratio_vs_openssl` is our throughput
// divided by openssl's; the target is at least 0.9.
//
// What scripts/bench-check reads:
// bench-check: BM_StreamedFileHash ratio_vs_openssl >= 0.9
#include "bench_support.h"
#include "core/crypto/crypto.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

constexpr qint64 kFileBytes = 384LL << 20;

QString makeFile(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("hash-input.bin"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 24);
  for (qint64 written = 0; written < kFileBytes; written += block.size()) {
    block[0] = static_cast<char>(written >> 20);
    file.write(block);
  }
  return path;
}

void BM_StreamedFileHash(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = makeFile(dir);
  if (path.isEmpty()) {
    state.SkipWithError("cannot create the input file");
    return;
  }
  // Warm the page cache so both sides read from memory.
  zelk::sha256FileHex(path);

  double ours = 0;
  double openssl = 0;
  QString ourDigest;
  QString theirDigest;
  for (auto _ : state) {
    ours += seconds([&] { ourDigest = zelk::sha256FileHex(path); });
    state.PauseTiming();
    openssl += seconds([&] {
      QProcess process;
      process.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), path});
      process.waitForFinished(-1);
      theirDigest = QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char('='), 1).trimmed();
    });
    state.ResumeTiming();
  }
  if (ourDigest != theirDigest) state.SkipWithError("digests differ");
  const double iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
  state.counters["ours_GBps"] = kFileBytes * iterations / ours / 1e9;
  state.counters["openssl_GBps"] = kFileBytes * iterations / openssl / 1e9;
  state.counters["ratio_vs_openssl"] = openssl / ours;
}

}  // namespace

BENCHMARK(BM_StreamedFileHash)->Unit(benchmark::kMillisecond)->Iterations(5);
