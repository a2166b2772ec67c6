// Edits saved on the UI thread while a backup copies a large project
// database beside them. The database (ZELK_BENCH_COPY_DB_MB megabytes,
// default 1024) is made once per run in a temporary folder; each iteration
// copies it as a backup or an export does (sql::copyDatabaseFile on a thread
// of its own) while the project's own connection, with its own busy
// timeout, commits one small edit every 20 ms and starts the session save's
// fold after every fifth (on a thread of its own, as the save runs it), as
// typing with autosave would. Each commit is made as the window's thread
// makes its edits: the fold gate's pass waited for as a coroutine, then the
// commit.
//
// Counters: `max_hold_ms`, the longest a single commit (or the start of a
// save's fold) kept
// the UI thread (target under 50); `failed_saves`, the commits that failed
// (target none); `saves`, the commits made during the copies; `copy_s`, the
// seconds of one copy.
//
// What scripts/bench-check reads:
// bench-check: BM_UiCommitsDuringDatabaseCopy max_hold_ms < 50
// bench-check: BM_UiCommitsDuringDatabaseCopy failed_saves < 1
#include "bench_support.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/database_copy.h"
#include "database/sql/sql_errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using zelk::bench::environmentNumber;

constexpr qint64 kMegabyte = 1024 * 1024;

struct LargeDatabase {
  QTemporaryDir folder;
  QString path = folder.filePath(QStringLiteral("project.db"));
  QString error;
};

// Rows of incompressible blobs written by the sqlite3 shell, without a
// journal: only the size matters, and the project's tables come with the
// first open through our code.
bool fillLargeDatabase(const QString& path, qint64 megabytes) {
  return zelk::bench::runSqliteShell(
      path, "PRAGMA journal_mode = OFF;\nPRAGMA synchronous = OFF;\n"
            "CREATE TABLE bench_filler (id INTEGER PRIMARY KEY, data BLOB);\nBEGIN;\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                QByteArray::number(megabytes) +
                ") INSERT INTO bench_filler SELECT i, randomblob(1048576) FROM n;\nCOMMIT;\n");
}

LargeDatabase& largeDatabase() {
  static LargeDatabase made = [] {
    LargeDatabase database;
    const qint64 megabytes = environmentNumber("ZELK_BENCH_COPY_DB_MB", 1024);
    // The database, one copy and room to spare.
    const qint64 needed = 3 * megabytes * kMegabyte;
    if (QStorageInfo(database.folder.path()).bytesAvailable() < needed) {
      database.error = QStringLiteral("not enough free disk space for the database and its copy");
    } else if (!fillLargeDatabase(database.path, megabytes)) {
      database.error = QStringLiteral("cannot write the large database");
    }
    return database;
  }();
  return made;
}

double millisecondsOf(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_UiCommitsDuringDatabaseCopy(benchmark::State& state) {
  LargeDatabase& large = largeDatabase();
  if (!large.error.isEmpty()) {
    state.SkipWithError(large.error.toStdString().c_str());
    return;
  }
  // The save's fold is awaited on the event loop, as in the app.
  zelk::bench::application();
  std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(large.path);
  const QString target = large.folder.filePath(QStringLiteral("copy.db"));
  double maxHold = 0;
  int saves = 0;
  int failed = 0;
  double copySeconds = 0;
  for (auto _ : state) {
    std::atomic<bool> copied{false};
    std::string copyError;
    const auto start = std::chrono::steady_clock::now();
    std::thread copy([&] {
      try {
        zelk::sql::copyDatabaseFile(large.path, target);
      } catch (const zelk::sql::SqliteException& error) {
        copyError = error.toString().toStdString();
      }
      copied = true;
    });
    std::vector<QCoro::Task<void>> folds;
    for (int edit = 0; !copied; ++edit) {
      const QString text = QStringLiteral("edit %1").arg(edit);
      try {
        maxHold = std::max(maxHold, zelk::bench::longestHoldOfAnEdit(*database, [&] {
                             database->transaction([&] {
                               database->execute(QStringLiteral("INSERT INTO project_metadata (key, value) "
                                                                "VALUES ('benchEdit', ?) ON CONFLICT(key) "
                                                                "DO UPDATE SET value = excluded.value"),
                                                 {text});
                             });
                           }));
        ++saves;
      } catch (const zelk::sql::SqliteException&) {
        ++failed;
      }
      if (edit % 5 == 4) {
        // The save's fold runs on a worker; the UI thread only starts it.
        maxHold = std::max(maxHold, millisecondsOf([&] {
                             folds.push_back(database->checkpointWal(zelk::ProjectDatabase::Checkpoint::Truncate));
                           }));
      }
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    copy.join();
    while (std::any_of(folds.begin(), folds.end(), [](const QCoro::Task<void>& fold) { return !fold.isReady(); })) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!copyError.empty()) {
      state.SkipWithError(("the copy failed: " + copyError).c_str());
      break;
    }
    QFile::remove(target);
  }
  database->close();
  state.counters["max_hold_ms"] = maxHold;
  state.counters["failed_saves"] = failed;
  state.counters["saves"] = saves;
  state.counters["copy_s"] = copySeconds / std::max<double>(1, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_UiCommitsDuringDatabaseCopy)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
