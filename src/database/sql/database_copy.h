#pragma once
// Copies of a database file taken through SQLite, so that a copy made while
// another connection commits holds one committed state, never pages of two.
#include <QString>

namespace zelk::sql {

// Writes to `target` (replaced) the state of the database at `source` as
// one read transaction sees it, through a read-only connection of its own;
// waits for a commit in progress as a statement would. Throws
// SqliteException (NOTADB when `source` is no database).
void copyDatabaseFile(const QString& source, const QString& target);

// Whether SQLite finds the database at `path` whole (`PRAGMA quick_check`),
// read through a read-only connection.
bool databaseFileIsWhole(const QString& path);

// Whether the file starts as every SQLite database does.
bool hasDatabaseHeader(const QString& path);

}  // namespace zelk::sql
