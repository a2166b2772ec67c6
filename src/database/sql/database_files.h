#pragma once
// The one door to a database's files: `<file>`, `-wal`, `-shm`, `-journal`
// and the records kept beside them (`.log-owner`, `.set-aside-logs`).
//
// On Linux a process's locks on a file are its own, not its descriptor's:
// closing ANY descriptor of the file drops every lock the process holds on
// it. SQLite keeps its descriptors open for exactly this reason. Anything
// else of this program that opened and closed `project.db` or its `-shm`
// while a connection had it open would silently take that connection's
// locks; another program then takes itself for the last user and removes
// the live log.
//
// So nothing outside this header opens those files by itself. What touches
// them, and how:
//
//  - a connection of this program (the owner's, a reader's, a copy's, the
//    idle fold's, the folds and checks of database_log.h) takes a
//    DatabaseFiles::Connection for its whole life, from before SQLite opens
//    the file until after SQLite closed it;
//  - header reads (the file's token, its mode, the log's salts) and lock
//    probes go through readStart() and lockedByAnyone(), which use a
//    descriptor held open until the last connection of this process on the
//    file has closed, or, when none has it open, a descriptor of their own
//    (opened and closed while no connection can open the file);
//  - sizes and times are read with stat, which opens nothing;
//  - copies, backups and exports read through SQLite (database_copy.h), and
//    a tree copy of the package leaves the database's own files to it
//    (isDatabaseOwnFile);
//  - folds, moves and restores go through SQLite (database_log.h);
//  - the records beside the file are files of their own, never locked by
//    SQLite: read and replaced atomically through core/platform.
#include <QString>

#include <sys/types.h>

#include <memory>

namespace zelk::sql {

class DatabaseFiles {
 public:
  // What a connection is to this program: a restore or a move waits for
  // its own readers to end rather than taking them for another program's.
  enum class Role {
    // The session's own connection, which owns the file.
    owner,
    // A connection that reads beside the owner (a copy, a worker's reader).
    reader,
    // A fold or a check that runs to its end by itself.
    tool,
  };

  // Held for the life of one connection of this process to `databasePath`.
  class Connection {
   public:
    Connection(const QString& databasePath, Role role);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& key() const { return m_key; }

   private:
    QString m_key;
    Role m_role;
  };

  // The first `bytes` bytes of the file, or of its side file `suffix`
  // ("", "-wal", "-shm", "-journal"); fewer when it is shorter, none when it
  // is missing or no regular file.
  static QByteArray readStart(const QString& databasePath, const char* suffix, int bytes);

  // Whether a lock, of this process or another, covers part of the range of
  // the file or side file: asked as an open file description's lock, which
  // conflicts also with the locks SQLite takes in this very process.
  static bool lockedByAnyone(const QString& databasePath, const char* suffix, off_t start, off_t length);

  // Whether a connection of this process has the file open now.
  static bool openHere(const QString& databasePath);
  // Whether a reader of this process has it open (Role::reader).
  static bool readersHere(const QString& databasePath);
  // Waits until no reader of this process has it open, at most `limitMs`;
  // whether none has.
  static bool waitForNoReaders(const QString& databasePath, int limitMs);

  // A descriptor of the side file `suffix` held for the session, for work
  // SQLite leaves to its caller (a flush of the log on a thread of its own).
  // Valid, and never to be closed by the caller, while `connection` lives;
  // -1 when the side file cannot be opened. Opened read-only: fsync and
  // fdatasync need no more.
  static int heldDescriptor(const Connection& connection, const char* suffix);

  // Copies the bytes of the file or side file to `target` (created), as
  // another program's `cp` would, without dropping this process's locks. Whether there was such a file to copy; throws
  // FileSystemException when the copy cannot be written.
  static bool copyOut(const QString& databasePath, const char* suffix, const QString& target);

  // Whether `fileName` (a name in the database's folder) is one of the
  // database's own files beside `databaseName`: the file, its log, index or
  // journal. A copy of a tree leaves them to copyDatabaseFile.
  static bool isDatabaseOwnFile(const QString& databaseName, const QString& fileName);

  // Two spellings of one file are one file.
  static QString keyOf(const QString& databasePath);
};

}  // namespace zelk::sql
