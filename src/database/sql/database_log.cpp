#include "database/sql/database_log.h"

#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/time/clock.h"
#include "database/sql/database_copy.h"
#include "database/sql/own_readers.h"
#include "database/sql/sql_errors.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace zelk::sql {

namespace {

// A reader of the app's own (a worker's connection) holds the file for a
// moment; another program for as long as it likes.
constexpr int kFoldWaitMs = 2000;
// A reader of this program (a copy on a worker) ends by itself; it is
// waited for, up to this long, without counting against the wait above.
constexpr std::chrono::seconds kOwnReaderWait{60};
constexpr std::chrono::milliseconds kFoldRetryPause{50};

QString sidePath(const QString& path, const char* suffix) { return path + QLatin1String(suffix); }

// A log or journal with something in it: an empty one holds nothing to
// play into any file.
bool holdsLog(const QString& path, const char* suffix) {
  struct stat info {};
  return ::lstat(QFile::encodeName(sidePath(path, suffix)).constData(), &info) == 0 && info.st_size > 0;
}

bool hasLogBeside(const QString& path) { return holdsLog(path, "-wal") || holdsLog(path, "-journal"); }

// A file in write-ahead-log mode (bytes 18 and 19), or an index beside it:
// a program reading it keeps its log by the file's name, whatever stands
// there later, even while the log is empty.
bool mayHaveLogReaders(const QString& path) {
  if (QFileInfo::exists(sidePath(path, "-shm")) || QFileInfo::exists(sidePath(path, "-wal"))) return true;
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(20).mid(18) == QByteArray("\x02\x02", 2);
}

struct LogConnection {
  sqlite3* handle = nullptr;
  LogConnection(const QString& path, int busyTimeoutMs, bool keepLogAtClose = false) {
    const int opened =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK) fail(opened);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    // The last connection to close folds the log into the file; a log that
    // may not fit the file must stay a separate file.
    if (keepLogAtClose) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  ~LogConnection() { close(); }
  LogConnection(const LogConnection&) = delete;
  LogConnection& operator=(const LogConnection&) = delete;
  void close() {
    sqlite3_close_v2(handle);
    handle = nullptr;
  }
  [[noreturn]] void fail(int code, const QString& statement = {}) const {
    const QString message =
        handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(code));
    throw SqliteException(handle != nullptr ? sqlite3_extended_errcode(handle) : code, message, statement);
  }
  // Every row's first value as text; throws SqliteException.
  QStringList rows(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) fail(SQLITE_ERROR, QLatin1String(sql));
    QStringList values;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
      values.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE) fail(stepped, QLatin1String(sql));
    return values;
  }
  bool sound() const {
    try {
      const QStringList found = rows("PRAGMA quick_check");
      return found.size() == 1 && found.front() == QLatin1String("ok");
    } catch (const SqliteException& error) {
      if (error.resultCode() == SQLITE_BUSY || error.resultCode() == SQLITE_LOCKED) throw;
      return false;
    }
  }
};

bool isBusy(const SqliteException& error) {
  return error.resultCode() == SQLITE_BUSY || error.resultCode() == SQLITE_LOCKED;
}

bool isDamaged(const SqliteException& error) {
  return error.resultCode() == SQLITE_NOTADB || error.resultCode() == SQLITE_CORRUPT;
}

QString renamedAside(const QString& path, const QString& tag) {
  const auto stamp = SystemClock::instance().now().microsecondsSinceEpoch();
  const QString aside = path + tag + QString::number(stamp);
  const QString folder = QFileInfo(path).absolutePath();
  fs::renameInside(folder, path, aside);
  fs::syncDirectory(folder);
  return aside;
}

// The log and journal of a file they cannot be folded into go aside under
// their own names, so that nothing plays them into a file put there.
void setLogsAside(const QString& path) {
  for (const char* suffix : {"-wal", "-journal"}) {
    if (holdsLog(path, suffix)) renamedAside(sidePath(path, suffix), QStringLiteral(".set-aside-"));
  }
}

}  // namespace

DatabaseInUseException::DatabaseInUseException(QString path)
    : ZelkException(QStringLiteral("another program is reading this project's database; close it and try again")),
      m_path(std::move(path)) {}

void refuseUnsafeSideFiles(const QString& path) {
  for (const char* suffix : kSideFileSuffixes) {
    const QString side = sidePath(path, suffix);
    struct stat info {};
    if (::lstat(QFile::encodeName(side).constData(), &info) != 0) continue;
    const char* what = nullptr;
    if (S_ISLNK(info.st_mode)) {
      what = "is a link";
    } else if (!S_ISREG(info.st_mode)) {
      what = "is not a regular file";
    } else if (info.st_nlink > 1) {
      what = "is also another file (a hard link)";
    }
    if (what == nullptr) continue;
    throw FileSystemException(FileSystemErrorKind::AccessDenied,
                              QStringLiteral("The database's own file beside it ") + QLatin1String(what) +
                                  QStringLiteral(", so the database is not opened through it"),
                              side, QString());
  }
}

bool isSharedMemoryFailure(int extendedResultCode) {
  switch (extendedResultCode) {
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMLOCK:
    case SQLITE_IOERR_SHMMAP: return true;
    default: return false;
  }
}

void foldLogWithoutSharedMemory(const QString& path) {
  try {
    LogConnection connection(path, kFoldWaitMs);
    // Set before the first read: the log's index is then kept in this
    // process's memory and the shared one is never mapped.
    connection.rows("PRAGMA locking_mode = EXCLUSIVE");
    connection.rows("PRAGMA user_version");
    const QStringList mode = connection.rows("PRAGMA journal_mode = DELETE");
    if (mode.value(0) != QLatin1String("delete")) {
      throw SqliteException(SQLITE_IOERR, QStringLiteral("the journal mode stayed ") + mode.value(0));
    }
    // The index a map was tried for is left at its size, and nothing would
    // ever remove it; gone while the exclusive lock still keeps every other
    // connection out.
    fs::removeFileInsideQuietly(QFileInfo(path).absolutePath(), sidePath(path, "-shm"));
  } catch (const SqliteException& error) {
    throw SqliteException(error.extendedResultCode(),
                          QStringLiteral("the file system gives no shared memory for the database's log, and the "
                                         "log could not be folded into the file: ") +
                              error.sqliteMessage(),
                          error.statement());
  }
}

namespace {

// One try; throws DatabaseInUseException while another connection keeps
// the file.
void foldLogOnce(const QString& path) {
  try {
    LogConnection connection(path, kFoldWaitMs);
    // The read plays in a log or rolls back a journal; leaving the log's
    // mode folds the log and removes it, which takes the file from every
    // reader: one still there makes it busy.
    connection.rows("PRAGMA user_version");
    const QStringList mode = connection.rows("PRAGMA journal_mode = DELETE");
    if (mode.value(0) != QLatin1String("delete")) throw DatabaseInUseException(path);
  } catch (const SqliteException& error) {
    if (isBusy(error)) throw DatabaseInUseException(path);
    if (isDamaged(error)) {
      setLogsAside(path);
      return;
    }
    if (!isSharedMemoryFailure(error.extendedResultCode())) throw;
    foldLogWithoutSharedMemory(path);
  }
  // Another connection keeps a log SQLite did not fold without saying so.
  if (hasLogBeside(path)) throw DatabaseInUseException(path);
}

}  // namespace

void foldLogBeforeReplacing(const QString& path) {
  if (!hasLogBeside(path) && !mayHaveLogReaders(path)) return;
  refuseUnsafeSideFiles(path);
  if (!QFileInfo(path).isFile() || !hasDatabaseHeader(path)) {
    setLogsAside(path);
    return;
  }
  // Leaving the log's mode needs the file alone and does not wait for it
  // as a statement would: tried again until the readers have gone, for as
  // long as this program's own take, and kFoldWaitMs for another's.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFoldWaitMs);
  const auto ownDeadline = std::chrono::steady_clock::now() + kOwnReaderWait;
  for (;;) {
    try {
      foldLogOnce(path);
      return;
    } catch (const DatabaseInUseException&) {
      const auto now = std::chrono::steady_clock::now();
      if (OwnReader::anyOf(path) && now < ownDeadline) {
        OwnReader::waitForNone(path, std::chrono::duration_cast<std::chrono::milliseconds>(ownDeadline - now));
        continue;
      }
      if (now >= deadline) throw;
      std::this_thread::sleep_for(kFoldRetryPause);
    }
  }
}

std::optional<QString> setAsideUnfittingLog(const QString& path) {
  if (!holdsLog(path, "-wal")) return std::nullopt;
  refuseUnsafeSideFiles(path);
  if (!QFileInfo(path).isFile() || !hasDatabaseHeader(path)) return std::nullopt;
  try {
    {
      LogConnection withLog(path, 0, true);
      // Exclusive, so that no other connection folds the log meanwhile, and
      // the check needs no shared memory.
      withLog.rows("PRAGMA locking_mode = EXCLUSIVE");
      if (withLog.sound()) return std::nullopt;
    }
    const QString log = sidePath(path, "-wal");
    const QString aside = renamedAside(log, QStringLiteral(".unfitting-"));
    bool alone = false;
    try {
      LogConnection withoutLog(path, 0);
      withoutLog.rows("PRAGMA locking_mode = EXCLUSIVE");
      alone = withoutLog.sound();
    } catch (const SqliteException&) {
    }
    if (alone) return aside;
    // The file is damaged by itself: the log is not what breaks it, and it
    // goes back to be opened as SQLite would.
    const QString folder = QFileInfo(path).absolutePath();
    fs::renameInside(folder, aside, log);
    fs::syncDirectory(folder);
  } catch (const SqliteException&) {
    // Another program holds the file, so the log is its own; or the file
    // cannot be read at all, which the open reports.
  }
  return std::nullopt;
}

}  // namespace zelk::sql
