#pragma once
// A database file read together with a log, as SQLite would play it, where
// both lie: nothing is copied and not one byte of either is written.
//
// The connection goes through a file layer of its own (registered once)
// that reads both files through descriptors held as database_files.h
// requires, takes no lock on them and refuses every write; its log index is
// kept in the connection's memory (exclusive locking, set before the first
// read), so the file's `-shm` is never touched either, and its temporary
// tables stay in memory. What it costs grows with the log and with what is
// asked, never with the file.
#include "database/sql/database_files.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

namespace zelk::sql {

class LogReader {
 public:
  // `logPath` empty: the file's own log beside it (none is read when there
  // is none). Throws SqliteException when SQLite cannot read the pair, and
  // FileSystemException when a file cannot be opened.
  LogReader(const QString& databasePath, const QString& logPath,
            DatabaseFiles::Role role = DatabaseFiles::Role::tool);
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  sqlite3* handle() const { return m_handle; }
  // Every row's first value as text; throws SqliteException.
  QStringList rows(const char* sql) const;

 private:
  void release();
  [[noreturn]] void fail(int code, const QString& statement = {}) const;

  std::unique_ptr<DatabaseFiles::Connection> m_files;
  int m_logDescriptor = -1;
  bool m_ownsLogDescriptor = false;
  int m_id = 0;
  sqlite3* m_handle = nullptr;
};

}  // namespace zelk::sql
