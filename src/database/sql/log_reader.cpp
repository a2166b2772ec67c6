/*
 * Opens an SQLite connection over two descriptors that are already open, one for a database file
 * and one for a log. The LogReader constructor stores the pair in a shared table under a number,
 * and gives SQLite a made-up name containing that number. The registered file layer turns the name
 * back into the pair: vfsOpen picks the descriptor, fileRead and fileSize serve it, and writes are
 * refused. The table entry and the descriptors must outlive the connection, so release() closes
 * the handle first.
 */
#include "database/sql/log_reader.h"

#include "core/errors.h"
#include "database/sql/sql_errors.h"

#include <QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace zelk::sql {

namespace {

constexpr const char* kVfsName = "zelk-log-reader";
// The names SQLite is given stand for an entry of the registry below, never
// for a path: nothing of the file layer can reach another file.
constexpr const char* kNamePrefix = "/zelk-log-reader/";

// Borrowed descriptors, -1 for one that is absent. Nothing in the file layer closes them; that is
// left to LogReader and its DatabaseFiles::Connection.
struct Pair {
  int file = -1;
  int log = -1;
};

// `last` only grows, so a number is not handed out again after its reader is gone. The first one
// is 1, which leaves 0 free to mean no entry in LogReader::m_id.
struct Pairs {
  std::mutex mutex;
  int last = 0;
  std::map<int, Pair> open;
};

// Allocated once and never deleted, so a reader released during the program's exit still finds the
// table and its mutex.
Pairs& pairs() {
  static Pairs* const shared = new Pairs;
  return *shared;
}

// `base` must stay the first member: SQLite allocates szOsFile bytes, passes them around as
// sqlite3_file*, and the methods cast that pointer back.
struct ReaderFile {
  sqlite3_file base;
  int fd;
};

// SQLite appends suffixes to the name it was given, and atoi stops at them: "/zelk-log-reader/7"
// and "/zelk-log-reader/7-wal" both give 7. A null or foreign name gives -1, which no entry has.
int pairId(const char* name) {
  if (name == nullptr || std::strncmp(name, kNamePrefix, std::strlen(kNamePrefix)) != 0) return -1;
  return std::atoi(name + std::strlen(kNamePrefix));
}

bool endsWith(const char* name, const char* suffix) {
  const std::size_t length = std::strlen(name);
  const std::size_t tail = std::strlen(suffix);
  return length >= tail && std::strcmp(name + length - tail, suffix) == 0;
}

std::optional<Pair> pairOf(const char* name) {
  Pairs& all = pairs();
  const std::lock_guard<std::mutex> hold(all.mutex);
  const auto found = all.open.find(pairId(name));
  if (found == all.open.end()) return std::nullopt;
  return found->second;
}

// The descriptor stays open, since the pair still refers to it and SQLite may open the same name
// again.
int fileClose(sqlite3_file*) { return SQLITE_OK; }

// Reads at an explicit offset, so the descriptor's shared file position is neither used nor moved.
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  const int fd = reinterpret_cast<ReaderFile*>(file)->fd;
  auto* bytes = static_cast<char*>(buffer);
  int got = 0;
  while (got < amount) {
    const ssize_t step = ::pread(fd, bytes + got, static_cast<size_t>(amount - got), offset + got);
    if (step < 0) {
      if (errno == EINTR) continue;
      return SQLITE_IOERR_READ;
    }
    if (step == 0) break;
    got += static_cast<int>(step);
  }
  if (got == amount) return SQLITE_OK;
  // SQLite requires the rest of a short read to be zeroed. With 4096 bytes asked and 1000 left in
  // the file, the second pread gives 0, 3096 bytes are cleared and the short read is reported.
  std::memset(bytes + got, 0, static_cast<size_t>(amount - got));
  return SQLITE_IOERR_SHORT_READ;
}

int fileWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int fileTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int fileSync(sqlite3_file*, int) { return SQLITE_OK; }

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
  struct stat info {};
  if (::fstat(reinterpret_cast<ReaderFile*>(file)->fd, &info) != 0) return SQLITE_IOERR_FSTAT;
  *size = info.st_size;
  return SQLITE_OK;
}

// No lock is taken: the files are only read, and a lock of this process
// taken and dropped here would drop the owner's (database_files.h).
int fileLock(sqlite3_file*, int) { return SQLITE_OK; }
// Reports that no connection holds a reserved lock, in keeping with fileLock, which takes none.
int fileCheckReservedLock(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}
int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int fileSectorSize(sqlite3_file*) { return 4096; }
int fileDeviceCharacteristics(sqlite3_file*) { return 0; }

// Version 1: no shared memory, which the exclusive locking mode never asks.
const sqlite3_io_methods kFileMethods = {
    1,          fileClose,     fileRead,        fileWrite,   fileTruncate,          fileSync,
    fileSize,   fileLock,      fileLock,        fileCheckReservedLock, fileControl, fileSectorSize,
    fileDeviceCharacteristics, nullptr,         nullptr,     nullptr,               nullptr,
    nullptr,    nullptr};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the open
  // has succeeded.
  file->pMethods = nullptr;
  const std::optional<Pair> pair = pairOf(name);
  if (!pair) return SQLITE_CANTOPEN;
  int fd = -1;
  // The database and its log resolve to the same pair; the flags, not the name, decide which
  // descriptor is served.
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) fd = pair->file;
  if ((flags & SQLITE_OPEN_WAL) != 0) fd = pair->log;
  // Journals and temporary files are never opened: nothing is written.
  if (fd < 0) return SQLITE_CANTOPEN;
  reinterpret_cast<ReaderFile*>(file)->fd = fd;
  file->pMethods = &kFileMethods;
  // Tells SQLite the file was opened read-only, whatever access it asked for.
  if (outFlags != nullptr) *outFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

// Only a log that exists and is not empty is reported as present. Any other name, a rollback
// journal's included, is answered as absent, so SQLite finds no journal to play back.
int vfsAccess(sqlite3_vfs*, const char* name, int, int* result) {
  *result = 0;
  const std::optional<Pair> pair = pairOf(name);
  if (pair && endsWith(name, "-wal") && pair->log >= 0) {
    struct stat info {};
    *result = ::fstat(pair->log, &info) == 0 && info.st_size > 0 ? 1 : 0;
  }
  return SQLITE_OK;
}

// The name is passed on unchanged; made absolute or resolved like a path, it could lose the prefix
// that pairId looks for.
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  sqlite3_snprintf(size, out, "%s", name);
  return SQLITE_OK;
}

// SQLite's default file layer, which supplies randomness, sleep and time. Ours is registered as
// not the default, so this lookup does not return it and the calls below do not recurse.
sqlite3_vfs* base() { return sqlite3_vfs_find(nullptr); }
void* vfsDlOpen(sqlite3_vfs*, const char*) { return nullptr; }
void vfsDlError(sqlite3_vfs*, int size, char* out) { sqlite3_snprintf(size, out, "no extensions here"); }
void (*vfsDlSym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void vfsDlClose(sqlite3_vfs*, void*) {}
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return base()->xRandomness(base(), size, out); }
int vfsSleep(sqlite3_vfs*, int micros) { return base()->xSleep(base(), micros); }
int vfsCurrentTime(sqlite3_vfs*, double* now) { return base()->xCurrentTime(base(), now); }
int vfsGetLastError(sqlite3_vfs*, int, char*) { return 0; }

void registerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Static because SQLite keeps the pointer after registration rather than a copy.
    static sqlite3_vfs vfs{};
    vfs.iVersion = 1;
    vfs.szOsFile = sizeof(ReaderFile);
    vfs.mxPathname = 512;
    vfs.zName = kVfsName;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    sqlite3_vfs_register(&vfs, 0);
  });
}

int openLog(const QString& path) {
  // O_NONBLOCK keeps the open from hanging on a named pipe, and O_NOFOLLOW refuses a path whose
  // last part is a symbolic link. The check below then rejects whatever is not a regular file.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot read log"), path);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileSystemException::fromErrno(EINVAL, QStringLiteral("Cannot read log"), path);
  }
  return fd;
}

}  // namespace

// The order matters: the file layer is registered and the pair is in the table before
// sqlite3_open_v2, because vfsOpen looks both up by name.
LogReader::LogReader(const QString& databasePath, const QString& logPath, DatabaseFiles::Role role) {
  registerOnce();
  m_files = std::make_unique<DatabaseFiles::Connection>(databasePath, role);
  Pair pair;
  pair.file = DatabaseFiles::heldDescriptor(*m_files, "");
  if (pair.file < 0) {
    throw FileSystemException::fromErrno(ENOENT, QStringLiteral("Cannot read database"), databasePath);
  }
  if (logPath.isEmpty()) {
    // May be -1 when there is no log; vfsAccess then reports none and the file is read alone.
    m_logDescriptor = DatabaseFiles::heldDescriptor(*m_files, "-wal");
  } else {
    m_logDescriptor = openLog(logPath);
    // Only a log opened here is closed by release(); a held one belongs to the registry.
    m_ownsLogDescriptor = true;
  }
  pair.log = m_logDescriptor;
  {
    Pairs& all = pairs();
    const std::lock_guard<std::mutex> hold(all.mutex);
    m_id = ++all.last;
    all.open[m_id] = pair;
  }
  const QByteArray name = QByteArray(kNamePrefix) + QByteArray::number(m_id);
  const int opened = sqlite3_open_v2(name.constData(), &m_handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, kVfsName);
  try {
    // Inside the try because a failed open usually still yields a handle, which has to be closed.
    if (opened != SQLITE_OK) fail(opened);
    sqlite3_extended_result_codes(m_handle, 1);
    // Nothing is folded at the close, and the index stays in memory.
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The file alone: a database attached later keeps its own locking.
    rows("PRAGMA main.locking_mode = EXCLUSIVE");
    rows("PRAGMA temp_store = MEMORY");
    rows("PRAGMA query_only = 1");
  } catch (...) {
    // A constructor that throws gets no destructor call, so the handle, the table entry and an
    // owned log are given back here.
    release();
    throw;
  }
}

LogReader::~LogReader() { release(); }

// Runs on a failed construction and from the destructor. The handle goes before the table entry
// and the descriptors it reads through, and each field is reset as it is given up.
void LogReader::release() {
  if (m_handle != nullptr) sqlite3_close_v2(m_handle);
  m_handle = nullptr;
  if (m_id != 0) {
    Pairs& all = pairs();
    const std::lock_guard<std::mutex> hold(all.mutex);
    all.open.erase(m_id);
    m_id = 0;
  }
  if (m_ownsLogDescriptor && m_logDescriptor >= 0) ::close(m_logDescriptor);
  m_logDescriptor = -1;
  m_files.reset();
}

// With a handle, its own message and extended code are used and `code` is ignored; `code` counts
// only when there is no handle to ask.
void LogReader::fail(int code, const QString& statement) const {
  const QString message =
      m_handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(code));
  throw SqliteException(m_handle != nullptr ? sqlite3_extended_errcode(m_handle) : code, message, statement);
}

QStringList LogReader::rows(const char* sql) const {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) != SQLITE_OK) fail(SQLITE_ERROR, QLatin1String(sql));
  QStringList values;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
    values.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
  }
  // Finalized before the result is checked, so a failed step does not leave the statement open
  // when fail() throws. The connection still holds the step's error for the message.
  sqlite3_finalize(statement);
  if (stepped != SQLITE_DONE) fail(stepped, QLatin1String(sql));
  return values;
}

}  // namespace zelk::sql
