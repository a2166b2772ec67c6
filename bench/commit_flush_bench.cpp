// A commit's flush, off the UI thread.
//
// BM_UiCommitsDuringCopyBesideAWriter: as BM_UiCommitsDuringDatabaseCopy (a
// backup copies a large project database, ZELK_BENCH_COPY_DB_MB megabytes,
// default 1024, while the UI thread commits one small edit every 20 ms),
// with another program writing to the same disk meanwhile (`dd` writing
// 256 MB and flushing it, again and again). Each commit is made as the
// window's thread makes its edits: the fold gate's pass waited for as a
// coroutine, then the commit. Counters: `max_hold_ms`, the
// longest a single commit kept the UI thread (target under 50);
// `failed_saves`, the commits that failed (target none).
//
// BM_CommitUntilOnDisk: one small commit of the project's connection and
// the wait until its log is on the disk (LogFlusher::waitUntilDurable), against
// BM_CommitFlushingItself: the same commit on a plain SQLite connection to
// the same kind of file in write-ahead-log mode, flushing its log inside
// the commit (`synchronous = FULL`), as every commit did before, with no
// flusher of this program's beside it. Target: within 1.2 times.
//
// BM_CommitUntilOnDiskWhileTheRecordFails: BM_CommitUntilOnDisk while the
// record that ties the log to its file cannot be written (a folder stands
// at its name since a fold met it): the record is tried again on its own
// pace, never by the commits. Target: as fast as BM_CommitUntilOnDisk
// (within 1.2 times).
//
// What scripts/bench-check reads:
// bench-check: BM_UiCommitsDuringCopyBesideAWriter max_hold_ms < 50
// bench-check: BM_UiCommitsDuringCopyBesideAWriter failed_saves < 1
// bench-check: BM_CommitUntilOnDisk real_time <= 1.2 * BM_CommitFlushingItself:real_time
// bench-check: BM_CommitUntilOnDiskWhileTheRecordFails real_time <= 1.2 * BM_CommitUntilOnDisk:real_time
#include "bench_support.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/database_copy.h"
#include "database/sql/log_flusher.h"
#include "database/sql/sql_errors.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace commit_flush {

using zelk::bench::environmentNumber;

constexpr qint64 kMegabyte = 1024 * 1024;

struct LargeDatabase {
  QTemporaryDir folder;
  QString path = folder.filePath(QStringLiteral("project.db"));
  QString error;
};

LargeDatabase& largeDatabase() {
  static LargeDatabase made = [] {
    LargeDatabase database;
    const qint64 megabytes = environmentNumber("ZELK_BENCH_COPY_DB_MB", 1024);
    // The database, one copy, the other program's file and room to spare.
    const qint64 needed = 3 * megabytes * kMegabyte + 512 * kMegabyte;
    if (QStorageInfo(database.folder.path()).bytesAvailable() < needed) {
      database.error = QStringLiteral("not enough free disk space for the database and its copy");
    } else if (!zelk::bench::runSqliteShell(
                   database.path,
                   "PRAGMA journal_mode = OFF;\nPRAGMA synchronous = OFF;\n"
                   "CREATE TABLE bench_filler (id INTEGER PRIMARY KEY, data BLOB);\nBEGIN;\n"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       QByteArray::number(megabytes) +
                       ") INSERT INTO bench_filler SELECT i, randomblob(1048576) FROM n;\nCOMMIT;\n")) {
      database.error = QStringLiteral("cannot write the large database");
    }
    return database;
  }();
  return made;
}

const QString kEdit = QStringLiteral(
    "INSERT INTO project_metadata (key, value) VALUES ('benchEdit', ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value");

// Another program writing to the disk and flushing it, over and over, until
// stopped.
class OtherWriter {
 public:
  explicit OtherWriter(const QString& file)
      : m_thread([this, file] {
          const QByteArray command = "dd if=/dev/zero of='" + QFile::encodeName(file) +
                                     "' bs=1M count=256 conv=fsync status=none";
          while (!m_stop) {
            if (std::system(command.constData()) != 0) break;
          }
          QFile::remove(file);
        }) {}
  ~OtherWriter() {
    m_stop = true;
    m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

void BM_UiCommitsDuringCopyBesideAWriter(benchmark::State& state) {
  LargeDatabase& large = largeDatabase();
  if (!large.error.isEmpty()) {
    state.SkipWithError(large.error.toStdString().c_str());
    return;
  }
  std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(large.path);
  const QString target = large.folder.filePath(QStringLiteral("copy.db"));
  double maxHold = 0;
  int saves = 0;
  int failed = 0;
  {
    const OtherWriter writer(large.folder.filePath(QStringLiteral("other-program.bin")));
    for (auto _ : state) {
      std::atomic<bool> copied{false};
      std::string copyError;
      std::thread copy([&] {
        try {
          zelk::sql::copyDatabaseFile(large.path, target);
        } catch (const std::exception& error) {
          copyError = error.what();
        }
        copied = true;
      });
      for (int edit = 0; !copied; ++edit) {
        try {
          maxHold = std::max(maxHold, zelk::bench::longestHoldOfAnEdit(*database, [&] {
                               database->transaction([&] { database->execute(kEdit, {QStringLiteral("edit %1").arg(edit)}); });
                             }));
          ++saves;
        } catch (const zelk::sql::SqliteException&) {
          ++failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      copy.join();
      if (!copyError.empty()) {
        state.SkipWithError(("the copy failed: " + copyError).c_str());
        break;
      }
      QFile::remove(target);
    }
  }
  database->close();
  state.counters["max_hold_ms"] = maxHold;
  state.counters["failed_saves"] = failed;
  state.counters["saves"] = saves;
}
BENCHMARK(BM_UiCommitsDuringCopyBesideAWriter)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kCommits = 300;

// One small commit at a time until its log is on the disk; with
// `recordFails`, a folder stands at the record's name since a fold met it.
void commitsUntilOnDisk(benchmark::State& state, bool recordFails) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  std::unique_ptr<zelk::ProjectDatabase> database = zelk::ProjectDatabaseService().open(path);
  database->setIdleLogFoldDelay(std::chrono::hours(1));
  const std::shared_ptr<zelk::sql::LogFlusher> flusher = database->logFlusher();
  if (!flusher) {
    state.SkipWithError("the log is not held");
    return;
  }
  if (recordFails) {
    const QString record = path + QStringLiteral(".log-owner");
    // The flusher's thread may write the record again between the removal
    // and the folder: tried until the folder stands.
    bool folderStands = false;
    for (int attempt = 0; attempt < 100 && !folderStands; ++attempt) {
      QFile::remove(record);
      folderStands = QDir().mkpath(record + QStringLiteral("/inside"));
      if (!folderStands) QThread::msleep(10);
    }
    if (!folderStands) {
      state.SkipWithError("cannot put a folder at the record's name");
      return;
    }
    database->execute(kEdit, {QStringLiteral("before the fold")});
    database->foldLogNow();
    if (database->logRecordFailure().isEmpty()) {
      state.SkipWithError("the record did not fail");
      return;
    }
  }
  int edit = 0;
  for (auto _ : state) {
    database->execute(kEdit, {QStringLiteral("edit %1").arg(edit++)});
    if (!flusher->waitUntilDurable()) state.SkipWithError("a flush failed");
  }
  database->close();
}

void BM_CommitUntilOnDisk(benchmark::State& state) { commitsUntilOnDisk(state, false); }
BENCHMARK(BM_CommitUntilOnDisk)->Iterations(kCommits)->Unit(benchmark::kMillisecond);

void BM_CommitUntilOnDiskWhileTheRecordFails(benchmark::State& state) { commitsUntilOnDisk(state, true); }
BENCHMARK(BM_CommitUntilOnDiskWhileTheRecordFails)->Iterations(kCommits)->Unit(benchmark::kMillisecond);

void BM_CommitFlushingItself(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  zelk::createProjectDatabase(path);
  // The commit as it was, on this thread, and the only flush of its log.
  sqlite3* handle = nullptr;
  sqlite3_stmt* edit = nullptr;
  const QByteArray sql = kEdit.toUtf8();
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(handle, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_prepare_v2(handle, sql.constData(), -1, &edit, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
  } else {
    int count = 0;
    for (auto _ : state) {
      const QByteArray value = "edit " + QByteArray::number(count++);
      sqlite3_bind_text(edit, 1, value.constData(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(edit) != SQLITE_DONE) state.SkipWithError("a commit failed");
      sqlite3_reset(edit);
    }
  }
  sqlite3_finalize(edit);
  sqlite3_close_v2(handle);
}
BENCHMARK(BM_CommitFlushingItself)->Iterations(kCommits)->Unit(benchmark::kMillisecond);

}  // namespace commit_flush
