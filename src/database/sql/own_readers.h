#pragma once
// A connection of this program that reads a database file beside its owner
// and is opened straight through SQLite rather than through a Database or
// database_copy.h (which count themselves): whatever must have the file to
// itself (a fold before the file is replaced or moved) waits for it to end
// rather than taking it for another program's (database_files.h).
#include "database/sql/database_files.h"

namespace zelk::sql {

// Held for the life of one such connection, from before it opens the file
// until after it closed it.
class OwnReader {
 public:
  explicit OwnReader(const QString& path) : m_connection(path, DatabaseFiles::Role::reader) {}

  // Whether a connection of this program reads `path` now.
  static bool anyOf(const QString& path) { return DatabaseFiles::readersHere(path); }

 private:
  DatabaseFiles::Connection m_connection;
};

}  // namespace zelk::sql
