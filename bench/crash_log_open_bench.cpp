// Opening a project after a crash that left its own write-ahead log, against
// the same open after a clean close plus SQLite's own replay of that log.
//
// The project's database is filled to ZELK_BENCH_OPEN_DB_MB megabytes
// (default 1024) and a session of the app, in a child process killed right
// after its last commit, leaves a log of ZELK_BENCH_CRASH_LOG_MB megabytes
// (default 100) of edits. None of that is timed. Each iteration then times,
// every one begun after a sync of the file system:
// - `crash_open_ms`: the app's open of the project (the session manager's,
//   which decides that the log is the file's own and plays it in);
// - `clean_open_ms`: the same open once that session is closed;
// - `replay_ms`: plain SQLite playing a log of the same kind into the file
//   (a connection of its own, `PRAGMA wal_checkpoint(TRUNCATE)`), on the
//   crash state made again.
// `reference_ms` is `clean_open_ms + replay_ms`. `max_hold_ms` is the
// longest the UI thread's event loop went without running during the open
// after the crash (a timer that asks to run every millisecond).
//
//
// BM_OpenAfterCrashWithALogNoRecordTies does the same with the log's record
// removed after each kill (a project from before the record was kept, or a
// record lost), so that the open judges the log where it lies before it
// plays it. The temporary folder is an empty one of its own during that
// open: `temp_bytes` is the most it held, sampled every millisecond.
//
// What scripts/bench-check reads:
// bench-check: BM_OpenAfterCrashWithItsOwnLog crash_open_ms <= 1.5 * reference_ms
// bench-check: BM_OpenAfterCrashWithItsOwnLog max_hold_ms < 50
// bench-check: BM_OpenAfterCrashWithALogNoRecordTies crash_open_ms <= 1.5 * reference_ms
// bench-check: BM_OpenAfterCrashWithALogNoRecordTies max_hold_ms < 50
// bench-check: BM_OpenAfterCrashWithALogNoRecordTies temp_bytes < 1
#include "bench_await.h"
#include "bench_support.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/sql/database_log.h"
#include "database/project/project_database_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/project_package/project_package_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace {

using zelk::bench::application;
using zelk::bench::await;
using zelk::bench::awaitVoid;
using zelk::bench::environmentNumber;
using zelk::bench::runSqliteShell;

// Awaits the task as the UI thread would; `longestGapMs` receives the
// longest time the event loop went without running meanwhile. `onTick`
// runs at each turn of the loop's timer.
template <typename T>
T awaitTimingTheLoop(QCoro::Task<T> task, double* longestGapMs, const std::function<void()>& onTick = {}) {
  QElapsedTimer sinceTick;
  double longest = 0;
  QTimer ticks;
  ticks.setInterval(1);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    if (onTick) onTick();
    sinceTick.restart();
  });
  sinceTick.start();
  ticks.start();
  T value = zelk::bench::await(std::move(task));
  ticks.stop();
  *longestGapMs = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
  return value;
}

double msOf(const std::function<void()>& action) { return 1000 * zelk::bench::seconds(action); }

// A session of the app in a child process: it opens the database, commits
// `megabytes` of edits in ten commits and is killed right after the last,
// leaving its log and the log's record as a crash does. True when the log
// is there.
bool leaveCrashLog(const QString& databaseFile, qint64 megabytes) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      const std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(databaseFile);
      database->setIdleLogFoldDelay(std::chrono::hours(1));
      // A reader from before the edits keeps them all in the log: a large
      // commit is otherwise folded at once.
      sqlite3* reader = nullptr;
      if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &reader, SQLITE_OPEN_READONLY, nullptr) !=
              SQLITE_OK ||
          sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM bench_filler;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ::_exit(1);
      }
      const qint64 perCommit = std::max<qint64>(1, megabytes / 10);
      for (qint64 done = 0; done < megabytes; done += perCommit) {
        database->execute(QStringLiteral("UPDATE bench_filler SET data = randomblob(1048576) WHERE id > ? AND id <= ?"),
                          {zelk::sql::SqlValue(done), zelk::sql::SqlValue(std::min(done + perCommit, megabytes))});
      }
      // Killed with the database still open: its close would fold the log.
      ::kill(::getpid(), SIGKILL);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) && QFileInfo(databaseFile + QStringLiteral("-wal")).size() >= megabytes * 1000000 / 2;
}

// Plain SQLite plays the log into the file, on a connection of its own.
bool replayWithSqlite(const QString& databaseFile) {
  sqlite3* handle = nullptr;
  bool played = sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &handle, SQLITE_OPEN_READWRITE,
                                nullptr) == SQLITE_OK &&
                sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close_v2(handle);
  return played;
}

// The bytes of every file under `folder`.
qint64 bytesUnder(const QString& folder) {
  qint64 total = 0;
  QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) total += files.nextFileInfo().size();
  return total;
}

enum class Record { kept, removed };

void openAfterCrash(benchmark::State& state, Record record) {
  application();
  QTemporaryDir root;
  const zelk::ProjectPackageService packages(root.filePath(QStringLiteral("Projects")), zelk::SystemClock::instance());
  const zelk::ProjectPackage package = await(packages.create(QStringLiteral("Large"), QStringLiteral("Large")));
  const QString databaseFile = package.databaseFile();
  const qint64 databaseMegabytes = environmentNumber("ZELK_BENCH_OPEN_DB_MB", 1024);
  const qint64 logMegabytes = std::min(environmentNumber("ZELK_BENCH_CRASH_LOG_MB", 100), databaseMegabytes);
  if (!runSqliteShell(databaseFile,
                      QStringLiteral("CREATE TABLE bench_filler (id INTEGER PRIMARY KEY, data BLOB); "
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO bench_filler SELECT i, randomblob(1048576) FROM n;")
                          .arg(databaseMegabytes)
                          .toUtf8())) {
    state.SkipWithError("the database was not filled");
    return;
  }
  zelk::ProjectSessionManager manager;
  const QString temporary = root.filePath(QStringLiteral("tmp"));
  QDir().mkpath(temporary);
  const QByteArray temporaryBefore = qgetenv("TMPDIR");
  qint64 temporaryBytes = 0;
  double crashOpenMs = 0;
  double cleanOpenMs = 0;
  double replayMs = 0;
  double maxHold = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!leaveCrashLog(databaseFile, logMegabytes)) {
      state.SkipWithError("the crashed session left no log");
      return;
    }
    if (record == Record::removed) QFile::remove(zelk::sql::logOwnerRecordPath(databaseFile));
    ::sync();
    qputenv("TMPDIR", QFile::encodeName(temporary));
    state.ResumeTiming();
    std::shared_ptr<zelk::ProjectSession> session;
    double hold = 0;
    crashOpenMs += msOf([&] {
      session = awaitTimingTheLoop(manager.open(package), &hold,
                                   [&] { temporaryBytes = std::max(temporaryBytes, bytesUnder(temporary)); });
    });
    state.PauseTiming();
    qputenv("TMPDIR", temporaryBefore);
    temporaryBytes = std::max(temporaryBytes, bytesUnder(temporary));
    maxHold = std::max(maxHold, hold);
    if (!zelk::sql::setAsideLogs(databaseFile).empty()) {
      state.SkipWithError("the open set the session's own log aside");
      return;
    }
    awaitVoid(session->close());
    session.reset();

    ::sync();
    cleanOpenMs += msOf([&] { session = await(manager.open(package)); });
    awaitVoid(session->close());
    session.reset();

    if (!leaveCrashLog(databaseFile, logMegabytes)) {
      state.SkipWithError("the crashed session left no log");
      return;
    }
    ::sync();
    bool played = false;
    replayMs += msOf([&] { played = replayWithSqlite(databaseFile); });
    if (!played) {
      state.SkipWithError("SQLite did not play the log");
      return;
    }
    // The next crash starts from a closed project.
    session = await(manager.open(package));
    awaitVoid(session->close());
    state.ResumeTiming();
  }
  const double iterations = std::max<double>(1, static_cast<double>(state.iterations()));
  state.counters["crash_open_ms"] = crashOpenMs / iterations;
  state.counters["clean_open_ms"] = cleanOpenMs / iterations;
  state.counters["replay_ms"] = replayMs / iterations;
  state.counters["reference_ms"] = (cleanOpenMs + replayMs) / iterations;
  state.counters["max_hold_ms"] = maxHold;
  state.counters["temp_bytes"] = static_cast<double>(temporaryBytes);
}

void BM_OpenAfterCrashWithItsOwnLog(benchmark::State& state) { openAfterCrash(state, Record::kept); }
BENCHMARK(BM_OpenAfterCrashWithItsOwnLog)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OpenAfterCrashWithALogNoRecordTies(benchmark::State& state) { openAfterCrash(state, Record::removed); }
BENCHMARK(BM_OpenAfterCrashWithALogNoRecordTies)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
