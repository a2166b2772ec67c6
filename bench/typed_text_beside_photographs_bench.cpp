// Typed text kept while a wall of photographs decodes: 500 covers, each its
// own name of one 12-megapixel camera JPEG, asked for at once on 2 shared
// workers (a 2-core machine: one decode turn), and meanwhile, every 100 ms
// while they decode, the draft journal's write of a scene's text, as the
// autosave stages it, and a plain job on the shared workers. Targets: the
// journal's write lands (is where a kill keeps it) in under 50 ms however
// many decodes wait and whatever else writes to the disk, and so does the
// plain job (a decode waiting for its turn holds no worker).
// `journal_write_ms` and `plain_job_ms` are the longest of the writes and
// jobs asked while decodes were pending (`journal_write_median_ms` is the
// usual write); `journal_flushed_ms` is the longest until the write's
// flushes were on the disk too, which on a disk shared with other writers
// is their worst moment, not the app's; `writes_while_decoding` how many
// were asked then, `all_decoded_ms` the time until the last cover was
// decoded.
//
// What scripts/bench-check reads:
// bench-check: BM_TypedTextBesidePhotographs journal_write_ms < 50
// bench-check: BM_TypedTextBesidePhotographs plain_job_ms < 50
// bench-check: BM_TypedTextBesidePhotographs writes_while_decoding >= 5
#include "bench_await.h"
#include "bench_support.h"
#include "core/async/worker.h"
#include "core/images/cover_image_cache.h"
#include "project_store/persistence/durable_draft_journal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWallPhotographs = 500;

// Hard links of one JPEG: every name is a cover of its own to the cache,
// without 500 files' worth of disk.
const QTemporaryDir& wallPhotographs() {
  static QTemporaryDir folder;
  static const bool made = [] {
    const QString first = folder.filePath(QStringLiteral("photo-1.jpg"));
    if (!zelk::bench::writeCameraJpeg(first, 200)) return false;
    for (int n = 2; n <= kWallPhotographs; ++n) {
      const QString name = folder.filePath(QStringLiteral("photo-%1.jpg").arg(n));
      if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0) return false;
    }
    return true;
  }();
  (void)made;
  return folder;
}

void BM_TypedTextBesidePhotographs(benchmark::State& state) {
  zelk::bench::application();
  zelk::async::setWorkerThreadLimit(2);
  const QTemporaryDir& photographs = wallPhotographs();
  QTemporaryDir journalFolder;
  zelk::DurableDraftJournal journal(journalFolder.filePath(QStringLiteral("draft-journal")));
  // The journal's folder and the workers' threads are made before the clock runs.
  zelk::bench::awaitVoid(journal.stage(QStringLiteral("scene-1"), QStringLiteral("first words")));
  zelk::bench::await(zelk::async::runOnWorker([] { return 0; }));
  double longestWrite = 0;
  double longestFlushed = 0;
  std::vector<double> writeTimes;
  double longestPlain = 0;
  double allDecoded = 0;
  int writes = 0;
  for (auto _ : state) {
    zelk::CoverImageCache::instance().clear();
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<QCoro::Task<QImage>> covers;
    covers.reserve(kWallPhotographs);
    for (int n = 1; n <= kWallPhotographs; ++n) {
      covers.push_back(zelk::CoverImageCache::instance().load(
          photographs.filePath(QStringLiteral("photo-%1.jpg").arg(n)), QSize(256, 192)));
    }
    int typed = 0;
    while (zelk::CoverImageCache::instance().isDecoding()) {
      // Both asked at once, each timed until it is done.
      const QString text = QStringLiteral("typed while the wall loads, keystroke %1").arg(++typed);
      QElapsedTimer asked;
      asked.start();
      const zelk::Completer<void> landed;
      QCoro::Task<void> write = journal.stage(QStringLiteral("scene-1"), text, std::nullopt, landed);
      QCoro::Task<int> plain = zelk::async::runOnWorker([] { return 0; });
      std::optional<double> writeMs;
      std::optional<double> plainMs;
      while (!writeMs || !plainMs) {
        if (!writeMs && landed.isCompleted()) writeMs = static_cast<double>(asked.nsecsElapsed()) / 1e6;
        if (!plainMs && plain.isReady()) plainMs = static_cast<double>(asked.nsecsElapsed()) / 1e6;
        if (!writeMs || !plainMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      }
      zelk::bench::awaitVoid(std::move(write));
      longestFlushed = std::max(longestFlushed, static_cast<double>(asked.nsecsElapsed()) / 1e6);
      zelk::bench::await(std::move(plain));
      longestWrite = std::max(longestWrite, *writeMs);
      writeTimes.push_back(*writeMs);
      longestPlain = std::max(longestPlain, *plainMs);
      ++writes;
      QElapsedTimer pause;
      pause.start();
      while (pause.elapsed() < 100 && zelk::CoverImageCache::instance().isDecoding()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
      }
    }
    for (QCoro::Task<QImage>& cover : covers) zelk::bench::await(std::move(cover));
    allDecoded += static_cast<double>(elapsed.elapsed());
  }
  state.counters["journal_write_ms"] = longestWrite;
  std::sort(writeTimes.begin(), writeTimes.end());
  state.counters["journal_write_median_ms"] = writeTimes.empty() ? 0 : writeTimes[writeTimes.size() / 2];
  state.counters["journal_flushed_ms"] = longestFlushed;
  state.counters["plain_job_ms"] = longestPlain;
  state.counters["writes_while_decoding"] = writes;
  state.counters["all_decoded_ms"] = allDecoded / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_TypedTextBesidePhotographs)->Unit(benchmark::kMillisecond)->Iterations(1);
