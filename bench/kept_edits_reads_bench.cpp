// The draft journal's write of a scene's text while the records of kept
// edits are read: a folder holding a record of 21 MB (one long kept text),
// two reads of it asked at once, as the start's notice and an open's take
// back ask them, and the journal's write asked right after. Target, on a
// 2-core machine (run it under `taskset -c 0-1`): the write returns in under
// 50 ms however long the reads take, since a kill meanwhile loses what was
// not written. `journal_write_ms` is the longest write of the runs,
// `writes_beside_reads` how many of them returned while a read was still
// under way (else the run measured nothing), `reads_ms` how long the two
// reads took together.
//
// What scripts/bench-check reads:
// bench-check: BM_JournalWriteBesideKeptEditsReads journal_write_ms < 50
// bench-check: BM_JournalWriteBesideKeptEditsReads writes_beside_reads >= 3
#include "bench_await.h"
#include "bench_support.h"
#include "core/async/worker.h"
#include "core/time/date_time.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/kept_edits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kKeptReadRuns = 5;

void BM_JournalWriteBesideKeptEditsReads(benchmark::State& state) {
  zelk::bench::application();
  zelk::async::setWorkerThreadLimit(2);
  QTemporaryDir folder;
  const QString keptFolder = folder.filePath(QStringLiteral("kept-edits"));
  const QString words = QStringLiteral("garis pantai bergeser setiap musim hujan ");
  const zelk::KeptEdit kept{QStringLiteral("poster/asset-1/synopsis"),
                            words.repeated(21 * 1000 * 1000 / static_cast<int>(words.size())), std::nullopt};
  zelk::bench::awaitVoid(zelk::KeptEdits::add(keptFolder, QStringLiteral("project-1"), QStringLiteral("Atlas"), kept,
                                              zelk::DateTime::utcFromFields(2026, 5, 1, 12)));
  state.counters["record_mb"] =
      static_cast<double>(QFileInfo(zelk::KeptEdits::recordFileOf(keptFolder, QStringLiteral("project-1"))).size()) /
      1e6;
  zelk::DurableDraftJournal journal(folder.filePath(QStringLiteral("draft-journal")));
  // The journal's folder and the workers' threads are made before the clock runs.
  zelk::bench::awaitVoid(journal.stage(QStringLiteral("scene-1"), QStringLiteral("first words")));
  double longestWrite = 0;
  double reads = 0;
  int besideReads = 0;
  int typed = 0;
  for (auto _ : state) {
    for (int run = 0; run < kKeptReadRuns; ++run) {
      QElapsedTimer elapsed;
      elapsed.start();
      QCoro::Task<std::vector<zelk::KeptEditsRecord>> first = zelk::KeptEdits::list(keptFolder);
      QCoro::Task<std::vector<zelk::KeptEditsRecord>> second = zelk::KeptEdits::list(keptFolder);
      QElapsedTimer asked;
      asked.start();
      QCoro::Task<void> write =
          journal.stage(QStringLiteral("scene-1"), QStringLiteral("typed beside the reads, keystroke %1").arg(++typed));
      while (!write.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
      const double writeMs = static_cast<double>(asked.nsecsElapsed()) / 1e6;
      if (!first.isReady() || !second.isReady()) ++besideReads;
      zelk::bench::awaitVoid(std::move(write));
      const std::vector<zelk::KeptEditsRecord> one = zelk::bench::await(std::move(first));
      const std::vector<zelk::KeptEditsRecord> other = zelk::bench::await(std::move(second));
      if (one.size() != 1 || other.size() != 1) state.SkipWithError("the record was not read");
      reads += static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
      longestWrite = std::max(longestWrite, writeMs);
    }
  }
  state.counters["journal_write_ms"] = longestWrite;
  state.counters["writes_beside_reads"] = besideReads;
  state.counters["reads_ms"] = reads / static_cast<double>(state.iterations() * kKeptReadRuns);
}

}  // namespace

BENCHMARK(BM_JournalWriteBesideKeptEditsReads)->Unit(benchmark::kMillisecond)->Iterations(1);
