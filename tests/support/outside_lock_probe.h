#pragma once
// What another program sees of this process's locks on a database: a child
// process asks the kernel (F_GETLK) for the lock bytes SQLite takes in the
// file and in its log's index. A lock this process dropped by closing a
// descriptor shows here as missing.
#include <QString>

namespace zelk::testing {

struct OutsideView {
  // A lock of this process on the file's shared bytes.
  bool fileLocked = false;
  // A lock of this process on the index's bytes that tell SQLite another
  // connection still uses the log.
  bool indexLocked = false;
};

OutsideView locksSeenFromAnotherProcess(const QString& databasePath);

// Reads the database as another program would (the sqlite3 shell), then
// says whether its log and index are still beside it.
bool logSurvivesAnOutsideRead(const QString& databasePath);

// A commit made now is in the files a kill -9 would leave: the file and its
// log, copied as they stand: the number of rows of `table` they hold.
int rowsAKillWouldLeave(const QString& databasePath, const QString& table);

}  // namespace zelk::testing
