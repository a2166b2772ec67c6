// Edits saved on the UI thread while the project's write-ahead log is folded
// into its file beside them. Each iteration commits a long log in one
// transaction (ZELK_BENCH_FOLD_MB megabytes, default 256; not timed), whose
// length starts the fold on its own thread at once, then commits one small
// edit every 5 ms, as typing with autosave would, until that fold has
// finished. Each edit is made as the window's thread makes it: the fold
// gate's pass waited for as a coroutine, then the commit.
//
// Counters: `max_hold_ms`, the longest a single commit kept the UI thread
// while the fold ran (target under 50); `failed_saves`, the commits that
// failed (target none); `saves`, the commits made during the folds;
// `fold_ms`, how long one fold took.
//
// What scripts/bench-check reads:
// bench-check: BM_UiCommitsDuringIdleLogFold max_hold_ms < 50
// bench-check: BM_UiCommitsDuringIdleLogFold failed_saves < 1
#include "bench_support.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/sql_errors.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using zelk::bench::environmentNumber;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_UiCommitsDuringIdleLogFold(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(path);
  // Only the fold a long log starts at once is measured: a pause of an
  // hour keeps the folds of the small edits out of it, and the one the
  // open's own commit asked for is waited out.
  database->setIdleLogFoldDelay(std::chrono::hours(1));
  database->execute(QStringLiteral("CREATE TABLE bench_filler (id INTEGER PRIMARY KEY, data BLOB)"));
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  const qint64 megabytes = environmentNumber("ZELK_BENCH_FOLD_MB", 256);
  double maxHold = 0;
  int saves = 0;
  int failed = 0;
  double foldMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    database->execute(QStringLiteral("DELETE FROM bench_filler"));
    // Whatever fold that started is waited out: the count stands still.
    for (int seen = -1; seen != database->idleLogFolds();) {
      seen = database->idleLogFolds();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    database->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO bench_filler SELECT i, randomblob(1048576) FROM n")
                          .arg(megabytes));
    // The commit has just started the fold, which takes far longer than
    // this read.
    const int foldsBefore = database->idleLogFolds();
    state.ResumeTiming();
    const auto foldStart = std::chrono::steady_clock::now();
    for (int edit = 0; database->idleLogFolds() <= foldsBefore; ++edit) {
      try {
        maxHold = std::max(maxHold, zelk::bench::longestHoldOfAnEdit(*database, [&] {
                             database->transaction([&] {
                               database->execute(QStringLiteral("INSERT INTO project_metadata (key, value) VALUES "
                                                                "('benchEdit', ?) ON CONFLICT(key) DO UPDATE SET "
                                                                "value = excluded.value"),
                                                 {QStringLiteral("edit %1").arg(edit)});
                             });
                           }));
        ++saves;
      } catch (const zelk::sql::SqliteException&) {
        ++failed;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    foldMs += millisecondsSince(foldStart);
  }
  database->close();
  state.counters["max_hold_ms"] = maxHold;
  state.counters["failed_saves"] = failed;
  state.counters["saves"] = saves;
  state.counters["fold_ms"] = foldMs / std::max<double>(1, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_UiCommitsDuringIdleLogFold)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
