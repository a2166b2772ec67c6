#pragma once
// Copies of a database file taken through SQLite, so that a copy made while
// another connection commits holds one committed state, never pages of two.
#include <QString>

namespace zelk::sql {

// Writes to `target` (replaced) the state of the database at `source` as
// one read transaction sees it, through a read-only connection of its own;
// waits for a commit in progress as a statement would. The copy is one
// file in rollback-journal mode, whatever mode `source` is in, with a token
// of its own (database_log.h). A log beside `source` that is not its own is
// set aside first (setAsideLogNotItsOwn). Throws
// SqliteException (NOTADB when `source` is no database).
void copyDatabaseFile(const QString& source, const QString& target);

// Takes up what SQLite left beside the database at `path` when its writer
// died or another connection kept it (a journal to roll back, a
// write-ahead log to fold in) and leaves it one file in rollback-journal
// mode. Does nothing to a missing file or one SQLite does not take for a
// database; a connection still open elsewhere keeps its log in place.
void settleDatabaseFile(const QString& path);

// Whether SQLite finds the database at `path` whole (`PRAGMA quick_check`),
// read through a read-only connection.
bool databaseFileIsWhole(const QString& path);

// Whether the file starts as every SQLite database does.
bool hasDatabaseHeader(const QString& path);

}  // namespace zelk::sql
