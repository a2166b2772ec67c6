#pragma once
// The files SQLite keeps beside a database file, and what must happen to
// them before the file is opened, replaced or moved: the write-ahead log
// (`-wal`) with its index (`-shm`), and the rollback journal (`-journal`).
// They belong to the file they stand beside; SQLite plays a log into
// whatever file it finds next to it.
#include "core/errors.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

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
// `by` names what met a log that goes aside ("move", "restore", …).
void foldLogBeforeReplacing(const QString& path, const QString& by = QStringLiteral("restore"));

// Whatever opens, copies, moves or replaces the database at `path` asks
// this first. A log beside it that was not written for this very file
// (ownershipOfLog below decides from a few header bytes; a file with no record
// beside it is checked whole with `PRAGMA quick_check`, as a project from
// before the record was kept) is listed and renamed beside it
// (`<name>-wal.unfitting-<microseconds>`), never played and never deleted,
// and its new path returned. The file's own log, a log another connection
// has open, and a file SQLite does not take for a database are left alone.
// `by` names what met it ("open", "copy", "move", "restore").
std::optional<QString> setAsideLogNotItsOwn(const QString& path, const QString& by);

// The same for an open, which the name keeps.
std::optional<QString> setAsideUnfittingLog(const QString& path);

// Before a session opens the file: a log that is not the file's own is set
// aside (and returned), and the file's own log folded into it, so that the
// open itself reads nothing of it.
std::optional<QString> settleLogBeforeOpen(const QString& path);

// ---- What ties a log to its file
//
// Whether the write-ahead log beside a database file was written for that
// very file. SQLite plays any log it finds beside a file whose pages fit,
// so a log from a copy of the project, from the session before an older
// copy was put back, or from another database altogether would be played
// in as if it were the file's own.
//
// The tie is kept in two places. Each session writes a token of its own
// into the file's header (the application id, bytes 68-71) before its log
// starts, and every copy taken through SQLite gets a token of its own. A
// record beside the file (`<file>.log-owner`, replaced atomically) names
// that token with the salts of the log in use (bytes 16-23 of its header,
// which change whenever the log starts over), or that the session closed,
// leaving the file in rollback mode with no log.
struct LogHeader {
  std::uint32_t checkpoint = 0;
  std::uint32_t salt1 = 0;
  std::uint32_t salt2 = 0;
  std::uint32_t pageSize = 0;
};

// The header of the log at `logPath`, or nothing when it is missing, short
// or no log of SQLite's (which SQLite itself then takes for an empty log).
std::optional<LogHeader> readLogHeader(const QString& logPath);

// The token in the header of the database at `path` (bytes 68-71); nothing
// for a file too short to have one.
std::optional<std::uint32_t> readFileToken(const QString& path);

// A new token, never 0 (the value of a file no session has marked).
std::uint32_t newFileToken();
// A token of a session whose open could not write the record, which may
// have left an earlier session's record in place: a log beside a file that
// holds one no record names is judged by the file itself, never by that
// record. Tokens of the two kinds never meet.
std::uint32_t newUnrecordedFileToken();
bool isUnrecordedFileToken(std::uint32_t token);

QString logOwnerRecordPath(const QString& databasePath);

// The record, written by the owner of the file (the Database that marked
// it). Each write is atomic and flushed. Throws FileSystemException.
// `next`, when not 0, is the token the log carries to the file at its next
// fold (log_tie.h): until the log starts over the file may hold either, or
// one of `reached`, tokens of the same log a fold that stopped short took
// into the file.
void recordSessionStart(const QString& databasePath, std::uint32_t token, std::uint32_t next = 0);
void recordLogInUse(const QString& databasePath, std::uint32_t token, const LogHeader& header,
                    std::uint32_t next = 0, const std::vector<std::uint32_t>& reached = {});
// Takes the record away, so that nothing calls the session's log foreign
// when the session could not keep it (it is then judged as one nothing ties
// to the file). Never throws; false when a record is still there.
bool forgetLogOwner(const QString& databasePath);
void recordClosed(const QString& databasePath, std::uint32_t token);

enum class LogOwnership {
  // Written for this file: played.
  own,
  // Written for another file: never played.
  foreign,
  // Nothing tells (no record: a project from before the record was kept,
  // or a file a program changed after its session's close).
  unknown,
};

// Reads only the headers and the record: no more than a few hundred bytes,
// whatever the size of the file or the log.
LogOwnership ownershipOfLog(const QString& databasePath);

// Whether a connection, of this process or another, has the file or its log
// open (it then holds a lock on either); such a log is that connection's.
bool databaseInUse(const QString& databasePath);

// Logs set aside beside a database, listed in `<file>.set-aside-logs` before
// each is renamed (so a kill in between still names it) until the user is
// done with them.
struct SetAsideLog {
  // The set-aside file's full path.
  QString path;
  // Microseconds since the epoch, UTC.
  std::int64_t setAsideAt = 0;
  // What met it: "open", "backup", "move", "restore".
  QString by;
};

// Lists the log at `logPath` as set aside to `asidePath` by `by`, then
// renames it there; a list that cannot be read is kept beside the new one
// (`.unreadable-<microseconds>`). Throws FileSystemException.
void setLogAsideListed(const QString& databasePath, const QString& logPath, const QString& asidePath,
                       const QString& by);
// The listed logs whose file is still there, oldest first. A list that
// cannot be read throws (FileSystemException, FormatException): it is
// never taken for an empty one.
std::vector<SetAsideLog> setAsideLogs(const QString& databasePath);
// Takes logs off the list, in one read and one write of it; the files stay
// where they are. Throws as setAsideLogs does, and FileSystemException.
void dismissSetAsideLogs(const QString& databasePath, const QStringList& asidePaths);
void dismissSetAsideLog(const QString& databasePath, const QString& asidePath);
// Whether a file in a database's folder is a set-aside log, its list or the
// owner record: none of them is part of the project's content.
bool isLogBookkeepingFile(const QString& fileName);

struct LogContents {
  // When it was last written, microseconds since the epoch.
  std::int64_t writtenAt = 0;
  // Commits whose frames are whole and carry the log's salts, and that
  // changed more than the file's first page (the write that begins a
  // round of the log, and a session's token, change only that).
  int commits = 0;
};
// Reads the frame headers of the log at `path`. Throws FileSystemException.
LogContents describeLog(const QString& path);

}  // namespace zelk::sql
