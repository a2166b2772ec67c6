#pragma once
// The files SQLite keeps beside a database file, and what must happen to
// them before the file is opened, replaced or moved: the write-ahead log
// (`-wal`) with its index (`-shm`), and the rollback journal (`-journal`).
// They belong to the file they stand beside; SQLite plays a log into
// whatever file it finds next to it.
#include "core/errors.h"

#include <QString>

#include <optional>

namespace zelk::sql {

// Another connection keeps the database's log in use, so it cannot be
// folded into the file and nothing may replace the file yet.
class DatabaseInUseException : public ZelkException {
 public:
  explicit DatabaseInUseException(QString path);
  QString typeName() const override { return QStringLiteral("DatabaseInUseException"); }
  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

inline constexpr const char* kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

// Refuses, with FileSystemException (AccessDenied) naming it, a side file of
// `path` that SQLite would write through into something else: a link, one
// more name of another file (a hard link) or anything but a regular file.
void refuseUnsafeSideFiles(const QString& path);

// Whether SQLite's errors says it could not use shared memory for the log
// (no shared maps on the file system).
bool isSharedMemoryFailure(int extendedResultCode);

// Folds the log of a file in write-ahead-log mode into it without shared
// memory (under exclusive locking, which keeps the log's index in the
// process) and leaves the file in rollback mode. Throws SqliteException
// naming the cause when that fails (busy when another program holds it).
void foldLogWithoutSharedMemory(const QString& path);

// Before a file is put in the place of `path`, or `path` is moved: the log
// or journal beside it is folded into it (or rolled back), so none is left
// to be played into another file. A file SQLite does not take for a
// database has its log set aside beside it instead (never deleted). Throws
// DatabaseInUseException when another connection keeps the log, and leaves
// everything as it was.
void foldLogBeforeReplacing(const QString& path);

// A log that a session which ended without closing left beside `path`:
// the file with it is checked (`PRAGMA quick_check`) before anything plays
// it into the file. When the file is sound only without it, the log is
// renamed beside it (`<name>-wal.unfitting-<microseconds>`) and that name
// is returned; otherwise nothing changes. A file another program holds is
// left alone.
std::optional<QString> setAsideUnfittingLog(const QString& path);

}  // namespace zelk::sql
