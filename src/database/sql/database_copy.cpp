#include "database/sql/database_copy.h"

#include "core/platform/file_system.h"
#include "database/sql/database.h"
#include "database/sql/database_files.h"
#include "database/sql/database_log.h"
#include "database/sql/log_flusher.h"
#include "database/sql/sql_errors.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelk::sql {

namespace {

constexpr int kCopyBusyTimeoutMs = 5000;

struct CopyConnection {
  std::optional<DatabaseFiles::Connection> files;
  sqlite3* handle = nullptr;
  ~CopyConnection() { close(); }
  void close() {
    sqlite3_close_v2(handle);
    handle = nullptr;
    files.reset();
  }
};

[[noreturn]] void failCopy(sqlite3* handle, int code) {
  const QString message =
      handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(code));
  throw SqliteException(handle != nullptr ? sqlite3_extended_errcode(handle) : code, message);
}

void openForCopy(CopyConnection& connection, const QString& path, int flags,
                 DatabaseFiles::Role role = DatabaseFiles::Role::tool) {
  connection.files.emplace(path, role);
  const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &connection.handle, flags, nullptr);
  if (opened != SQLITE_OK) failCopy(connection.handle, opened);
  sqlite3_extended_result_codes(connection.handle, 1);
  sqlite3_busy_timeout(connection.handle, kCopyBusyTimeoutMs);
}

// A copy of a file in write-ahead-log mode says so in its header (bytes 18
// and 19), and SQLite would then leave a log and an index beside the copy
// whenever it is read, even read-only. The copy holds every commit itself,
// so it is marked as SQLite marks a file it takes out of that mode.
void markRollbackJournaled(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite) || !file.seek(18)) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot open database copy"), path,
                              file.errorString());
  }
  if (file.read(2) != QByteArray("\x02\x02", 2)) return;
  if (!file.seek(18) || file.write("\x01\x01", 2) != 2 || !file.flush()) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot write database copy"), path,
                              file.errorString());
  }
}

// A copy is a file of its own: a fresh token in its header (database_log.h),
// so that no log of the file it was copied from fits it. Written by SQLite
// in a transaction of its own, once the copy is in rollback mode (so the
// write makes no log beside it); like the copy, it is whole or discarded.
void markAsCopy(const QString& path) {
  CopyConnection connection;
  openForCopy(connection, path, SQLITE_OPEN_READWRITE);
  sqlite3_exec(connection.handle, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(connection.handle, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  // A pragma takes no parameters; the token is our own number.
  const QByteArray mark = "PRAGMA application_id = " + QByteArray::number(newFileToken());
  const int marked = sqlite3_exec(connection.handle, mark.constData(), nullptr, nullptr, nullptr);
  if (marked != SQLITE_OK) failCopy(connection.handle, marked);
}

// Sends the copy's pages to the disk while they are being copied. Left to
// one flush at the end, a copy of a large project puts its whole size on
// the disk at once, and every other flush on the same file system (the
// project's own commits on the UI thread) waits behind it.
class FlushAsWritten {
 public:
  explicit FlushAsWritten(const QString& path)
      : m_path(path), m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC)) {
    if (m_fd < 0) {
      throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot open database copy"), path);
    }
    m_thread = std::thread([this] { run(); });
  }
  FlushAsWritten(const FlushAsWritten&) = delete;
  FlushAsWritten& operator=(const FlushAsWritten&) = delete;
  ~FlushAsWritten() {
    stop();
    ::close(m_fd);
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> hold(m_mutex);
      m_stopped = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  // What is still on its way, and the file's size, reach the disk.
  void finish() {
    stop();
    if (::fsync(m_fd) != 0) {
      throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot flush database copy"), m_path);
    }
  }

 private:
  void run() {
    constexpr auto kPause = std::chrono::milliseconds(20);
    std::unique_lock<std::mutex> hold(m_mutex);
    while (!m_stopped) {
      hold.unlock();
      // Starts the write-back of what is dirty without waiting for it, or
      // for the file system's journal.
      ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      hold.lock();
      m_wake.wait_for(hold, kPause, [this] { return m_stopped; });
    }
  }

  QString m_path;
  int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopped = false;
  std::thread m_thread;
};

void copyOnce(const QString& source, const QString& target) {
  fs::removeRecursive(target);
  CopyConnection from;
  openForCopy(from, source, SQLITE_OPEN_READONLY, DatabaseFiles::Role::reader);
  CopyConnection to;
  openForCopy(to, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The copy is whole or its folder is discarded: no journal of its own,
  // and its pages reach the disk as they are written rather than in one
  // flush when the copy commits.
  sqlite3_exec(to.handle, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(to.handle, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  FlushAsWritten flush(target);
  sqlite3_backup* backup = sqlite3_backup_init(to.handle, "main", from.handle, "main");
  if (backup == nullptr) failCopy(to.handle, sqlite3_errcode(to.handle));
  // All pages in one step: one read transaction on the source from the
  // first page to the last. The project's connection keeps its file in
  // write-ahead-log mode, so its commits go on meanwhile; a file in
  // rollback mode makes them wait for the copy. A writer holding such a
  // file makes the copy wait out its busy timeout; past it the step is
  // tried again.
  int stepped = SQLITE_OK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    stepped = sqlite3_backup_step(backup, -1);
    if (stepped != SQLITE_BUSY && stepped != SQLITE_LOCKED) break;
    sqlite3_sleep(100);
  }
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) failCopy(nullptr, stepped);
  if (finished != SQLITE_OK) failCopy(to.handle, finished);
  to.close();
  markRollbackJournaled(target);
  markAsCopy(target);
  flush.finish();
}

}  // namespace

void copyDatabaseFile(const QString& source, const QString& target) {
  if (!QFile::exists(source)) {
    throw FileSystemException(FileSystemErrorKind::NotFound, QStringLiteral("Cannot copy database"), source,
                              QString());
  }
  // The copy reads through the log beside the file: one that is not the
  // file's own would be played into the copy.
  setAsideLogNotItsOwn(source, QStringLiteral("copy"));
  try {
    copyOnce(source, target);
  } catch (const SqliteException& error) {
    if (!isSharedMemoryFailure(error.extendedResultCode())) throw;
    // A file left in write-ahead-log mode where no shared memory can be
    // mapped is read only after its log is folded in, as its open does.
    foldLogWithoutSharedMemory(source);
    copyOnce(source, target);
  }
  // A copy is made once the file it came from holds as much on the disk.
  if (!LogFlusher::waitForFlushOf(source)) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot flush the database's log"), source,
                              QString());
  }
}

void settleDatabaseFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return;
  Database database(path);
  try {
    database.query(QStringLiteral("PRAGMA user_version"));
  } catch (const ZelkException&) {
  }
  database.close();
}

bool databaseFileIsWhole(const QString& path) {
  if (!QFile::exists(path)) return false;
  CopyConnection connection;
  try {
    openForCopy(connection, path, SQLITE_OPEN_READONLY, DatabaseFiles::Role::reader);
  } catch (const SqliteException&) {
    return false;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection.handle, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  bool whole = false;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    whole = text != nullptr && QByteArray(text) == "ok" && sqlite3_step(statement) == SQLITE_DONE;
  }
  sqlite3_finalize(statement);
  return whole;
}

bool hasDatabaseHeader(const QString& path) {
  return DatabaseFiles::readStart(path, "", 16) == QByteArray("SQLite format 3", 16);
}

}  // namespace zelk::sql
