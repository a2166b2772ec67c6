#include "database/sql/database_log.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/time/clock.h"
#include "database/sql/database_copy.h"
#include "database/sql/database_files.h"
#include "database/sql/log_reader.h"
#include "database/sql/sql_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <cstring>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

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
  return DatabaseFiles::readStart(path, "", 20).mid(18) == QByteArray("\x02\x02", 2);
}

struct LogConnection {
  DatabaseFiles::Connection files;
  sqlite3* handle = nullptr;
  LogConnection(const QString& path, int busyTimeoutMs, bool keepLogAtClose = false)
      : files(path, DatabaseFiles::Role::tool) {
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
};

bool isBusy(const SqliteException& error) {
  return error.resultCode() == SQLITE_BUSY || error.resultCode() == SQLITE_LOCKED;
}

bool isDamaged(const SqliteException& error) {
  return error.resultCode() == SQLITE_NOTADB || error.resultCode() == SQLITE_CORRUPT;
}

// Listed before the rename, so that a kill in between still names it.
QString renamedAside(const QString& database, const char* suffix, const QString& tag, const QString& by) {
  const auto stamp = SystemClock::instance().now().microsecondsSinceEpoch();
  const QString side = sidePath(database, suffix);
  const QString aside = side + tag + QString::number(stamp);
  setLogAsideListed(database, side, aside, by);
  return aside;
}

// The log and journal of a file they cannot be folded into go aside under
// their own names, so that nothing plays them into a file put there.
void setLogsAside(const QString& path, const QString& by) {
  for (const char* suffix : {"-wal", "-journal"}) {
    if (holdsLog(path, suffix)) renamedAside(path, suffix, QStringLiteral(".set-aside-"), by);
  }
}

enum class LogFit { fits, foreign, cannotTell };

LogFit judgeUntiedLog(const QString& path);

std::optional<QString> setAsideUnlessThisProjects(const QString& path, const QString& by) {
  // A case the rule cannot decide is never played.
  if (judgeUntiedLog(path) == LogFit::fits) return std::nullopt;
  return renamedAside(path, "-wal", QStringLiteral(".unfitting-"), by);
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
void foldLogOnce(const QString& path, const QString& by) {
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
      setLogsAside(path, by);
      return;
    }
    if (!isSharedMemoryFailure(error.extendedResultCode())) throw;
    foldLogWithoutSharedMemory(path);
  }
  // Another connection keeps a log SQLite did not fold without saying so.
  if (hasLogBeside(path)) throw DatabaseInUseException(path);
}

}  // namespace

void foldLogBeforeReplacing(const QString& path, const QString& by) {
  if (!hasLogBeside(path) && !mayHaveLogReaders(path)) return;
  refuseUnsafeSideFiles(path);
  if (!QFileInfo(path).isFile() || !hasDatabaseHeader(path)) {
    setLogsAside(path, by);
    return;
  }
  setAsideLogNotItsOwn(path, by);
  // Leaving the log's mode needs the file alone and does not wait for it
  // as a statement would: tried again until the readers have gone, for as
  // long as this program's own take, and kFoldWaitMs for another's.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFoldWaitMs);
  const auto ownDeadline = std::chrono::steady_clock::now() + kOwnReaderWait;
  for (;;) {
    try {
      foldLogOnce(path, by);
      return;
    } catch (const DatabaseInUseException&) {
      const auto now = std::chrono::steady_clock::now();
      if (DatabaseFiles::readersHere(path) && now < ownDeadline) {
        DatabaseFiles::waitForNoReaders(
            path, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(ownDeadline - now).count()));
        continue;
      }
      if (now >= deadline) throw;
      std::this_thread::sleep_for(kFoldRetryPause);
    }
  }
}

std::optional<QString> setAsideLogNotItsOwn(const QString& path, const QString& by) {
  if (!holdsLog(path, "-wal")) return std::nullopt;
  refuseUnsafeSideFiles(path);
  if (!QFileInfo(path).isFile() || !hasDatabaseHeader(path)) return std::nullopt;
  // A connection has the file open: the log is the one it writes.
  if (databaseInUse(path)) return std::nullopt;
  switch (ownershipOfLog(path)) {
    case LogOwnership::own: return std::nullopt;
    case LogOwnership::foreign: return renamedAside(path, "-wal", QStringLiteral(".unfitting-"), by);
    case LogOwnership::unknown: return setAsideUnlessThisProjects(path, by);
  }
  return std::nullopt;
}

std::optional<QString> setAsideUnfittingLog(const QString& path) {
  return setAsideLogNotItsOwn(path, QStringLiteral("open"));
}

std::optional<QString> settleLogBeforeOpen(const QString& path) {
  std::optional<QString> aside = setAsideLogNotItsOwn(path, QStringLiteral("open"));
  if (aside || !holdsLog(path, "-wal") || databaseInUse(path)) return aside;
  // The file's own log is folded here, off the UI thread: the open then
  // finds one file and reads nothing of the log.
  try {
    LogConnection connection(path, 0);
    connection.rows("PRAGMA user_version");
    connection.rows("PRAGMA journal_mode = DELETE");
  } catch (const SqliteException&) {
    // The open meets the same cause and says it, or plays the log itself.
  }
  return std::nullopt;
}

namespace {

constexpr qint64 kTokenOffset = 68;
constexpr std::uint32_t kLogMagic = 0x377f0682;
constexpr int kLogHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;
// The lock bytes SQLite takes in a database file (its pending, reserved and
// shared bytes) and in a log's index (the readers' and the open index's).
constexpr off_t kDatabaseLockStart = 0x40000000;
constexpr off_t kDatabaseLockBytes = 512;
constexpr off_t kIndexLockStart = 120;
constexpr off_t kIndexLockBytes = 9;

std::uint32_t littleEndian(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | std::uint32_t{b[0]};
}

std::uint32_t bigEndian(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
}

QByteArray readStart(const QString& databasePath, const char* suffix, int bytes) {
  return DatabaseFiles::readStart(databasePath, suffix, bytes);
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

QString setAsideListPath(const QString& databasePath) { return databasePath + QStringLiteral(".set-aside-logs"); }

// Bytes 18 and 19 of the header: 1 in rollback mode, 2 in log mode.
bool inRollbackMode(const QString& path) {
  const QByteArray bytes = readStart(path, "", 20);
  return bytes.size() == 20 && bytes.at(18) == 1 && bytes.at(19) == 1;
}

void writeRecord(const QString& databasePath, const Json& record) {
  fs::replaceFileAtomicallyInside(folderOf(databasePath), logOwnerRecordPath(databasePath),
                                  QByteArray::fromStdString(toCompactJson(record)) + '\n');
}

std::optional<Json> readRecord(const QString& databasePath) {
  try {
    const QString path = logOwnerRecordPath(databasePath);
    if (!fs::exists(path)) return std::nullopt;
    Json record = parseJson(fs::readFileInside(folderOf(databasePath), path, 4096));
    if (!record.is_object() || !record.contains("token") || !record["token"].is_number_unsigned()) return std::nullopt;
    return record;
  } catch (const ZelkException&) {
    return std::nullopt;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

std::int64_t numberIn(const Json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_number_integer() ? found->get<std::int64_t>() : -1;
}

// The list is the app's own and grows by one entry for each log set aside
// (about a hundred bytes each): a bound far past any real list, yet one that
// keeps a damaged file from being read whole.
constexpr qint64 kListMaxBytes = 64 << 20;

// The stored list. A list that cannot be read is never taken for an empty
// one: throws FileSystemException or FormatException.
Json readSetAsideList(const QString& databasePath) {
  const QString list = setAsideListPath(databasePath);
  QByteArray bytes;
  try {
    // Never through a link: the list names files beside the database, and
    // one read elsewhere would show what it holds.
    bytes = fs::readFileInside(folderOf(databasePath), list, kListMaxBytes);
  } catch (const FileSystemException& error) {
    if (error.kind() == FileSystemErrorKind::NotFound) return Json::array();
    throw;
  }
  Json entries;
  try {
    entries = parseJson(bytes);
  } catch (const Json::exception& error) {
    throw FormatException(QStringLiteral("The list of set-aside logs cannot be read: ") + QString::fromUtf8(error.what()));
  }
  if (!entries.is_array()) throw FormatException(QStringLiteral("The list of set-aside logs is not a list: ") + list);
  return entries;
}

// An entry's file name, when it is one: a name read back from disk, so only
// a plain name in the database's own folder.
std::optional<QString> setAsideEntryFile(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto file = entry.find("file");
  if (file == entry.end() || !file->is_string()) return std::nullopt;
  const QString name = toQString(file->get<std::string>());
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return std::nullopt;
  return name;
}

QString setAsideEntryText(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? toQString(found->get<std::string>()) : QString();
}

void writeList(const QString& databasePath, const Json& entries) {
  fs::replaceFileAtomicallyInside(folderOf(databasePath), setAsideListPath(databasePath),
                                  QByteArray::fromStdString(toPrettyJson(entries, true)));
}

// The log's page size, 0 for no log of SQLite's.
std::uint32_t logPageSize(int fd) {
  char header[kLogHeaderBytes];
  if (::pread(fd, header, kLogHeaderBytes, 0) != kLogHeaderBytes) return 0;
  const std::uint32_t magic = bigEndian(header);
  const std::uint32_t pageSize = bigEndian(header + 8);
  if ((magic & 0xfffffffe) != kLogMagic || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
    return 0;
  }
  return pageSize;
}

// Hands each frame SQLite would take as part of the log to `visit` (its
// page, whether it ends a commit, its page image), in order; whether the
// log has a header SQLite accepts. The checksums run over the header and
// then every frame in turn, in the byte order the magic number names;
// SQLite stops at the first frame whose salts or checksum do not follow on.
template <class Visit>
bool walkLog(int fd, Visit visit) {
  QByteArray header(kLogHeaderBytes, '\0');
  const std::uint32_t pageSize = logPageSize(fd);
  if (pageSize == 0 || ::pread(fd, header.data(), kLogHeaderBytes, 0) != kLogHeaderBytes) return false;
  const bool bigEndianSums = (bigEndian(header.constData()) & 1) != 0;
  std::uint32_t s0 = 0;
  std::uint32_t s1 = 0;
  const auto sum = [&](const char* data, std::size_t bytes) {
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
      const std::uint32_t x0 = bigEndianSums ? bigEndian(data + i) : littleEndian(data + i);
      const std::uint32_t x1 = bigEndianSums ? bigEndian(data + i + 4) : littleEndian(data + i + 4);
      s0 += x0 + s1;
      s1 += x1 + s0;
    }
  };
  sum(header.constData(), 24);
  if (bigEndian(header.constData() + 24) != s0 || bigEndian(header.constData() + 28) != s1) return false;
  const QByteArray salts = header.mid(16, 8);
  QByteArray frame(kFrameHeaderBytes + static_cast<int>(pageSize), '\0');
  for (off_t offset = kLogHeaderBytes;; offset += frame.size()) {
    if (::pread(fd, frame.data(), static_cast<size_t>(frame.size()), offset) != frame.size()) break;
    if (frame.mid(8, 8) != salts) break;
    sum(frame.constData(), 8);
    sum(frame.constData() + kFrameHeaderBytes, pageSize);
    if (bigEndian(frame.constData() + 16) != s0 || bigEndian(frame.constData() + 20) != s1) break;
    visit(bigEndian(frame.constData()), bigEndian(frame.constData() + 4) != 0, frame.constData() + kFrameHeaderBytes);
  }
  return true;
}

}  // namespace

std::optional<LogHeader> readLogHeader(const QString& logPath) {
  const QByteArray bytes = logPath.endsWith(QLatin1String("-wal"))
                               ? readStart(logPath.chopped(4), "-wal", kLogHeaderBytes)
                               : readStart(logPath, "", kLogHeaderBytes);
  if (bytes.size() < kLogHeaderBytes || (bigEndian(bytes.constData()) & 0xfffffffe) != kLogMagic) return std::nullopt;
  return LogHeader{bigEndian(bytes.constData() + 12), bigEndian(bytes.constData() + 16),
                   bigEndian(bytes.constData() + 20), bigEndian(bytes.constData() + 8)};
}

std::optional<std::uint32_t> readFileToken(const QString& path) {
  const QByteArray bytes = readStart(path, "", 100);
  if (bytes.size() < 100) return std::nullopt;
  return bigEndian(bytes.constData() + kTokenOffset);
}

namespace {

// Kept positive (SQLite reads the value as a signed number); the next bit
// tells a token no record may name.
constexpr std::uint32_t kUnrecordedBit = 0x40000000;

std::uint32_t randomToken() {
  std::uint32_t token = 0;
  while (token == 0) {
    const QByteArray random = secureRandomBytes(4);
    token = bigEndian(random.constData()) & (kUnrecordedBit - 1);
  }
  return token;
}

}  // namespace

std::uint32_t newFileToken() { return randomToken(); }

std::uint32_t newUnrecordedFileToken() { return randomToken() | kUnrecordedBit; }

bool isUnrecordedFileToken(std::uint32_t token) { return (token & kUnrecordedBit) != 0; }

QString logOwnerRecordPath(const QString& databasePath) { return databasePath + QStringLiteral(".log-owner"); }

void recordSessionStart(const QString& databasePath, std::uint32_t token, std::uint32_t next) {
  Json record = Json::object();
  record["token"] = token;
  record["state"] = "open";
  if (next != 0) record["next"] = next;
  writeRecord(databasePath, record);
}

void recordLogInUse(const QString& databasePath, std::uint32_t token, const LogHeader& header, std::uint32_t next,
                    const std::vector<std::uint32_t>& reached) {
  Json record = Json::object();
  record["token"] = token;
  record["state"] = "open";
  record["salt1"] = header.salt1;
  record["salt2"] = header.salt2;
  record["checkpoint"] = header.checkpoint;
  if (next != 0) record["next"] = next;
  if (!reached.empty()) record["reached"] = reached;
  writeRecord(databasePath, record);
}

bool forgetLogOwner(const QString& databasePath) {
  const QString record = logOwnerRecordPath(databasePath);
  try {
    fs::removeFileInsideQuietly(folderOf(databasePath), record);
  } catch (const ZelkException&) {
  }
  struct stat info {};
  return ::lstat(QFile::encodeName(record).constData(), &info) != 0 && errno == ENOENT;
}

void recordClosed(const QString& databasePath, std::uint32_t token) {
  Json record = Json::object();
  record["token"] = token;
  record["state"] = "closed";
  writeRecord(databasePath, record);
}

LogOwnership ownershipOfLog(const QString& databasePath) {
  const std::optional<LogHeader> log = readLogHeader(databasePath + QStringLiteral("-wal"));
  // SQLite takes a log without a whole header for an empty one.
  if (!log) return LogOwnership::own;
  const std::optional<Json> record = readRecord(databasePath);
  if (!record) return LogOwnership::unknown;
  const std::optional<std::uint32_t> token = readFileToken(databasePath);
  if (!token) return LogOwnership::unknown;
  const std::int64_t recorded = numberIn(*record, "token");
  // The token the log carries to the file at its fold (kept by sessions
  // that fold it themselves; older records have none).
  const std::int64_t next = numberIn(*record, "next");
  bool recordedFile = *token == recorded || (next > 0 && *token == next);
  const auto reached = record->find("reached");
  if (reached != record->end() && reached->is_array()) {
    for (const Json& earlier : *reached) {
      recordedFile = recordedFile || (earlier.is_number_unsigned() && earlier.get<std::uint32_t>() == *token);
    }
  }
  // The file of a session that could write no record: the record is an
  // earlier session's, which says nothing of this log.
  if (!recordedFile && isUnrecordedFileToken(*token)) return LogOwnership::unknown;
  const auto state = record->find("state");
  if (state != record->end() && state->is_string() && state->get<std::string>() == "open") {
    const std::int64_t salt1 = numberIn(*record, "salt1");
    const std::int64_t salt2 = numberIn(*record, "salt2");
    // A session killed before its first commit was recorded: the log is the
    // first it started.
    if (salt1 < 0 || salt2 < 0) return recordedFile ? LogOwnership::own : LogOwnership::foreign;
    // The log the record names: the file as it started, or with part of the
    // log folded in already.
    if (log->salt1 == salt1 && log->salt2 == salt2) return recordedFile ? LogOwnership::own : LogOwnership::foreign;
    // The log started over (its first salt counts up by one) and the session
    // ended before it could record the new salts: it started from the file
    // the whole last log was folded into, which holds the token that log
    // carried.
    if (log->salt1 == static_cast<std::uint32_t>(salt1 + 1)) {
      const std::int64_t folded = next > 0 ? next : recorded;
      return *token == folded ? LogOwnership::own : LogOwnership::foreign;
    }
    return LogOwnership::foreign;
  }
  // Another file in its place: an older copy put back, or a copy's record
  // brought in beside this file.
  if (*token != recorded) return LogOwnership::foreign;
  // The close folded the log and left the file in rollback mode: a program
  // that started a log for it since would have put it in log mode first.
  if (inRollbackMode(databasePath)) return LogOwnership::foreign;
  return LogOwnership::unknown;
}

bool databaseInUse(const QString& databasePath) {
  // A connection of this process has it open: nothing needs probing.
  if (DatabaseFiles::openHere(databasePath)) return true;
  return DatabaseFiles::lockedByAnyone(databasePath, "", kDatabaseLockStart, kDatabaseLockBytes) ||
         DatabaseFiles::lockedByAnyone(databasePath, "-shm", kIndexLockStart, kIndexLockBytes);
}

void setLogAsideListed(const QString& databasePath, const QString& logPath, const QString& asidePath,
                       const QString& by) {
  const QString folder = folderOf(databasePath);
  Json entries = Json::array();
  try {
    // Entries of files no longer there (a kill before their rename) go.
    for (Json& listed : readSetAsideList(databasePath)) {
      const std::optional<QString> name = setAsideEntryFile(listed);
      if (name && fs::isRegularFile(folder + QLatin1Char('/') + *name)) entries.push_back(std::move(listed));
    }
  } catch (const ZelkException&) {
    // The log goes aside all the same, and a list that cannot be read is
    // kept beside the new one rather than written over.
    fs::setAsideInside(folder, setAsideListPath(databasePath));
  }
  Json entry = Json::object();
  entry["file"] = toStd(QFileInfo(asidePath).fileName());
  entry["setAsideAt"] = SystemClock::instance().now().microsecondsSinceEpoch();
  entry["by"] = toStd(by);
  entries.push_back(entry);
  writeList(databasePath, entries);
  fs::renameInside(folder, logPath, asidePath);
  fs::syncDirectory(folder);
}

std::vector<SetAsideLog> setAsideLogs(const QString& databasePath) {
  std::vector<SetAsideLog> found;
  const QString folder = folderOf(databasePath);
  for (const Json& entry : readSetAsideList(databasePath)) {
    const std::optional<QString> name = setAsideEntryFile(entry);
    if (!name) continue;
    const QString path = folder + QLatin1Char('/') + *name;
    if (!fs::isRegularFileInside(folder, path)) continue;
    found.push_back(SetAsideLog{path, numberIn(entry, "setAsideAt"), setAsideEntryText(entry, "by")});
  }
  return found;
}

void dismissSetAsideLogs(const QString& databasePath, const QStringList& asidePaths) {
  QSet<QString> names;
  for (const QString& path : asidePaths) names.insert(QFileInfo(path).fileName());
  const Json entries = readSetAsideList(databasePath);
  Json kept = Json::array();
  for (const Json& entry : entries) {
    const std::optional<QString> name = setAsideEntryFile(entry);
    // What is not read here stays as it was.
    if (name && names.contains(*name)) continue;
    kept.push_back(entry);
  }
  if (kept.size() != entries.size()) writeList(databasePath, kept);
}

void dismissSetAsideLog(const QString& databasePath, const QString& asidePath) {
  dismissSetAsideLogs(databasePath, QStringList{asidePath});
}

bool isLogBookkeepingFile(const QString& fileName) {
  return fileName.contains(QStringLiteral("-wal.unfitting-")) || fileName.contains(QStringLiteral("-wal.set-aside-")) ||
         fileName.contains(QStringLiteral("-journal.set-aside-")) || fileName.endsWith(QStringLiteral(".log-owner")) ||
         fileName.contains(QStringLiteral(".set-aside-logs"));
}

LogContents describeLog(const QString& path) {
  LogContents contents;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot read log"), path);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    ::close(fd);
    throw FileSystemException::fromErrno(error != 0 ? error : EINVAL, QStringLiteral("Cannot read log"), path);
  }
  contents.writtenAt = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000 + info.st_mtim.tv_nsec / 1000;
  bool beyondFirstPage = false;
  walkLog(fd, [&](std::uint32_t page, bool commit, const char*) {
    beyondFirstPage = beyondFirstPage || page != 1;
    if (commit) {
      if (beyondFirstPage) ++contents.commits;
      beyondFirstPage = false;
    }
  });
  ::close(fd);
  return contents;
}

namespace {

// Bytes of a database's first page SQLite rewrites whenever it writes the
// page into a log: the change counter (24) and the version it is valid for
// with the writer's library version (92-99).
bool samePageOneBesidesCounter(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size() || a.size() < 100) return false;
  return std::memcmp(a.constData(), b.constData(), 24) == 0 &&
         std::memcmp(a.constData() + 28, b.constData() + 28, 92 - 28) == 0 &&
         std::memcmp(a.constData() + 100, b.constData() + 100, static_cast<std::size_t>(a.size() - 100)) == 0;
}

std::uint32_t pageSizeOf(const QByteArray& header) {
  const std::uint32_t size = (std::uint32_t{static_cast<unsigned char>(header.at(16))} << 8) |
                             static_cast<unsigned char>(header.at(17));
  return size == 1 ? 65536 : size;
}

// Whether a log nothing ties to the file (a project from before the record
// was kept, a record gone or unreadable) was written for the file as it
// stands, judged where both lie and through what SQLite itself writes:
// each time a log takes the file's first page it counts the page's change
// counter up by one. The file is the one the log started from when its
// first page is the log's first image of it but for that count, or the
// file with part of the log folded in when its first page is one of the
// log's images byte for byte. An earlier copy of the same project (a lower
// count), a later state, or another database fails both; a log that never
// took the first page cannot be told and is never played.
LogFit judgeUntiedLog(const QString& path) {
  const DatabaseFiles::Connection reading(path, DatabaseFiles::Role::tool);
  const int log = DatabaseFiles::heldDescriptor(reading, "-wal");
  if (log < 0) return LogFit::fits;
  const std::uint32_t logPage = logPageSize(log);
  const QByteArray file = DatabaseFiles::readStart(path, "", static_cast<int>(std::max<std::uint32_t>(logPage, 100)));
  if (file.size() < 100) return LogFit::cannotTell;
  // The first image the log took of the first page, and whether a commit
  // holds an image equal to the file's.
  QByteArray firstImage;
  QByteArray pendingFirst;
  bool pendingMatch = false;
  bool matched = false;
  bool committed = false;
  const bool whole = walkLog(log, [&](std::uint32_t page, bool commit, const char* bytes) {
    if (page == 1) {
      const QByteArray image(bytes, static_cast<qsizetype>(logPage));
      if (firstImage.isEmpty() && pendingFirst.isEmpty()) pendingFirst = image;
      pendingMatch = pendingMatch || image == file;
    }
    if (commit) {
      committed = true;
      if (firstImage.isEmpty()) firstImage = std::exchange(pendingFirst, QByteArray());
      matched = matched || pendingMatch;
      pendingMatch = false;
    }
  });
  // SQLite takes a log without a whole header, or without a commit, for an
  // empty one: nothing of it is played.
  if (!whole || !committed) return LogFit::fits;
  if (pageSizeOf(file) != logPage || file.size() != static_cast<qsizetype>(logPage)) return LogFit::foreign;
  if (firstImage.isEmpty()) return LogFit::cannotTell;
  bool fits = matched;
  if (!fits && bigEndian(file.constData() + 24) + 1 == bigEndian(firstImage.constData() + 24)) {
    if (!samePageOneBesidesCounter(file, firstImage)) return LogFit::cannotTell;
    fits = true;
  }
  if (!fits) return LogFit::foreign;
  // Read through SQLite where it lies: a log it cannot read is not played.
  try {
    const LogReader reader(path, QString());
    reader.rows("PRAGMA user_version");
    reader.rows("SELECT count(*) FROM sqlite_master");
  } catch (const ZelkException&) {
    return LogFit::foreign;
  }
  return LogFit::fits;
}

}  // namespace

}  // namespace zelk::sql
