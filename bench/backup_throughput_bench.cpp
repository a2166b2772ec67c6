// A backup of a large project against `cp -r` of the same package, and the
// digest checks a restore runs before it touches anything against
// `openssl dgst -sha256` over the same files, each pair in the same run with
// a warm page cache.
//
// Counters: `ratio_vs_cp` (cp's time / the backup's),
// `ratio_vs_cp_and_sync` (the same with cp's copy flushed to the disk; target
// at least 0.9: the backup returns only once its copy is on the disk, and
// with an idle disk and a warm cache cp's copy into memory takes 1.4 s of
// 2 GB against 2 s for its flush alone, so a backup that flushes cannot
// come within 0.7 of cp by itself, even one that did nothing else),
// `extra_peak_mb` (the peak resident memory during the backup above the
// resident memory before it, the peak reset first: what the backup itself
// holds; target under 40), `peak_rss_MB` (the whole process's peak, what
// it held before included) and `ratio_vs_openssl` (target at least 0.9).
// `sha256_alone_vs_cp` is cp's time over the time to only hash every file
// of the package, as many files at once as the backup copies: the most any
// backup that hashes its bytes can reach. The tree has
// ZELK_BENCH_BACKUP_MB megabytes (default 2048) in ZELK_BENCH_BACKUP_FILES
// files (default 20000); set them smaller for a quick run.
//
// What scripts/bench-check reads:
// bench-check: BM_BackupAgainstCopy ratio_vs_cp_and_sync >= 0.9
// bench-check: BM_BackupAgainstCopy extra_peak_mb < 40
// bench-check: BM_RestoreVerificationAgainstOpenssl ratio_vs_openssl >= 0.9
#include "bench_support.h"
#include "project_store/persistence/content_fingerprints.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/project_package/project_package.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using zelk::bench::environmentNumber;
using zelk::bench::resetPeakMemory;
using zelk::bench::runProgram;
using zelk::bench::seconds;
using zelk::bench::writeNoiseFile;


// Every file below `root`, hashed one file per processor at a time.
void hashTree(const QString& root) {
  std::vector<QString> files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.push_back(it.next());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) benchmark::DoNotOptimize(zelk::fileDigest(files[i]));
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
}

struct Tree {
  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<zelk::ProjectPackage> package;
  qint64 bytes = 0;
  int files = 0;
};

// A package with a database of a tenth of the size and the rest spread over
// asset files in folders of 200.
const Tree& tree() {
  static Tree built = [] {
    Tree t;
    const qint64 totalBytes = environmentNumber("ZELK_BENCH_BACKUP_MB", 2048) << 20;
    const int files = static_cast<int>(environmentNumber("ZELK_BENCH_BACKUP_FILES", 20000));
    t.dir = std::make_unique<QTemporaryDir>();
    const QString root = t.dir->filePath(QStringLiteral("bench.zelkproject"));
    t.package = std::make_unique<zelk::ProjectPackage>(QStringLiteral("bench"), root);
    QDir().mkpath(t.package->manifestDirectory());
    QDir().mkpath(t.package->databaseDirectory());
    QFile manifest(t.package->manifestFile());
    if (!manifest.open(QIODevice::WriteOnly)) return t;
    manifest.write(R"({"schemaVersion":16,"projectId":"bench","name":"Bench"})");
    manifest.close();
    const qint64 database = totalBytes / 10;
    if (!writeNoiseFile(t.package->databaseFile(), database, 7)) return t;
    const int assets = std::max(1, files - 2);
    const qint64 perAsset = (totalBytes - database) / assets;
    for (int i = 0; i < assets; ++i) {
      const QString folder = t.package->assetsDirectory() + QStringLiteral("/images/f%1").arg(i / 200);
      if (i % 200 == 0) QDir().mkpath(folder);
      if (!writeNoiseFile(folder + QStringLiteral("/asset-%1.png").arg(i), perAsset, static_cast<quint32>(i))) return t;
    }
    t.bytes = database + perAsset * assets;
    t.files = assets + 2;
    return t;
  }();
  return built;
}

void BM_BackupAgainstCopy(benchmark::State& state) {
  const Tree& t = tree();
  if (t.bytes == 0) {
    state.SkipWithError("cannot build the project tree");
    return;
  }
  const QString destination = t.dir->filePath(QStringLiteral("destination"));
  const zelk::ProjectBackupService service;
  // Warm the page cache for both sides.
  runProgram(QStringLiteral("cat"), {t.package->databaseFile()});
  double ours = 0;
  double copy = 0;
  double copyAndFlush = 0;
  double hashOnly = 0;
  double peak = 0;
  double extraPeak = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const double before = zelk::bench::statusMegabytes("VmRSS:");
    QString folder;
    ours += seconds([&] {
      folder = service.createNow(*t.package, QStringLiteral("manual"), QStringLiteral("bench"), destination);
    });
    peak = std::max(peak, zelk::bench::peakMemoryMegabytes());
    extraPeak = std::max(extraPeak, zelk::bench::peakMemoryMegabytes() - before);
    state.PauseTiming();
    QDir(destination).removeRecursively();
    const QString copyTarget = t.dir->filePath(QStringLiteral("copy"));
    bool copied = false;
    copy += seconds([&] { copied = runProgram(QStringLiteral("cp"), {QStringLiteral("-r"), t.package->root(), copyTarget}); });
    // The backup returns only once its copy is on the disk; cp leaves that
    // to the kernel, so the same copy is also timed up to a flush.
    copyAndFlush += seconds([&] { runProgram(QStringLiteral("sync"), {QStringLiteral("-f"), copyTarget}); });
    QDir(copyTarget).removeRecursively();
    hashOnly += seconds([&] { hashTree(t.package->root()); });
    if (!copied) state.SkipWithError("cp -r failed");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * t.bytes);
  state.counters["files"] = t.files;
  state.counters["ratio_vs_cp"] = copy / ours;
  state.counters["ratio_vs_cp_and_sync"] = (copy + copyAndFlush) / ours;
  state.counters["peak_rss_MB"] = peak;
  state.counters["extra_peak_mb"] = extraPeak;
  state.counters["sha256_alone_vs_cp"] = copy / hashOnly;
}

void BM_RestoreVerificationAgainstOpenssl(benchmark::State& state) {
  const Tree& t = tree();
  if (t.bytes == 0) {
    state.SkipWithError("cannot build the project tree");
    return;
  }
  const QString root = t.package->root();
  const QString shellList =
      QStringLiteral("cd '%1' && find . -type f -print0 | xargs -0 openssl dgst -sha256").arg(root);
  runProgram(QStringLiteral("bash"), {QStringLiteral("-c"), shellList});
  double ours = 0;
  double openssl = 0;
  for (auto _ : state) {
    ours += seconds([&] {
      benchmark::DoNotOptimize(zelk::fileDigest(t.package->manifestFile()));
      benchmark::DoNotOptimize(zelk::fileDigest(t.package->databaseFile()));
      benchmark::DoNotOptimize(
          zelk::directoryFingerprints(t.package->assetsDirectory(), zelk::LinkPolicy::countLinkedFiles));
    });
    state.PauseTiming();
    bool hashed = false;
    openssl += seconds([&] { hashed = runProgram(QStringLiteral("bash"), {QStringLiteral("-c"), shellList}); });
    if (!hashed) state.SkipWithError("openssl failed");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * t.bytes);
  state.counters["ratio_vs_openssl"] = openssl / ours;
}

}  // namespace

BENCHMARK(BM_BackupAgainstCopy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RestoreVerificationAgainstOpenssl)->Unit(benchmark::kMillisecond)->Iterations(3);
