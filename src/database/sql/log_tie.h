#pragma once
// What ties a session's log to the state of its file, kept as the file's
// bytes change under the session (database_log.h describes the record).
//
// A log is played correctly only into the file as it stood when the log
// started, or into that file with part of the same log already folded in.
// Every fold of the app therefore first commits a new token into the log,
// so that the fold that ends the log carries it into the file: the file a
// log starts from differs from every state the file had under the previous
// log, and a copy taken at any moment of the session (before that fold) is
// told apart from the file the next log belongs to. The record names both
// tokens before the fold begins, so a kill at any moment of it leaves a
// file the record accepts.
//
// The app makes every fold itself (SQLite's automatic one is off): the
// idle fold, on its own thread, and the close. Shared by the owner's
// connection, which records each log as it starts, and the fold thread.
#include "database/sql/database_log.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

struct sqlite3;

namespace zelk::sql {

class FoldGate;

class LogTie {
 public:
  // The session wrote `token` into the file and recorded it.
  LogTie(QString databasePath, std::uint32_t token);

  // After a commit of the owner: records the log's salts when it has
  // started over (left to the next fold while a fold holds the tie). False
  // when the record could not be written (the tie is then undone).
  bool logMayHaveStarted();
  enum class Fold {
    // The log is folded in whole already, or there is none.
    nothing,
    now,
    // The next token could not go in (the owner writes): tried again later.
    later,
  };
  // On the fold's connection, before its checkpoint: commits the next token
  // into the log (once per log), recorded first, through the owner's gate.
  Fold beforeFold(sqlite3* folding, FoldGate& gate);
  // The token the file holds once its log is folded in whole.
  std::uint32_t tokenOnceFolded() const;
  bool tied() const;

 private:
  // Nothing of this session may call its own log foreign: the record goes,
  // and the log is then judged as one nothing ties to the file.
  void untieLocked();
  // Writes the record; undoes the tie when it cannot.
  bool recordLocked();

  const QString m_path;
  mutable std::mutex m_mutex;
  std::uint32_t m_token;
  // The token this log carries to the file, 0 while none; committed once
  // it is in the log.
  std::uint32_t m_next = 0;
  bool m_nextCommitted = false;
  std::optional<LogHeader> m_log;
  bool m_tied = true;
};

}  // namespace zelk::sql
