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
// A fold that stops at a reader may carry the next token into the file
// without the commits after it; that token then marks a state short of
// the whole log and is never the one a new log starts from: the next fold
// commits a fresh one, and the record keeps accepting the earlier ones
// while this log lasts.
//
// A record that cannot be written holds every fold that could start the
// log over (the record on disk still names this log), until it can; so
// does one the open could not write, whose session's log is then judged
// by the file itself (the file holds a token no record names). It is tried
// again on a backoff, off the commits (retryRecord), and at the folds.
//
// The app makes every fold itself (SQLite's automatic one is off): the
// idle fold, on its own thread, and the close. Shared by the owner's
// connection, which records each log as it starts, and the fold thread.
#include "database/sql/database_log.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

namespace zelk::sql {

class FoldGate;

class LogTie {
 public:
  // The session wrote `token` into the file and recorded it.
  LogTie(QString databasePath, std::uint32_t token);
  // The session's token went into a log it could not fold at the open (a
  // reader holds it): the file holds `fileToken` until that log is folded.
  LogTie(QString databasePath, std::uint32_t fileToken, std::optional<LogHeader> log, std::uint32_t token);
  // The same log, no token of the session's in it (its record could not be
  // written): the file holds `fileToken`.
  LogTie(QString databasePath, std::uint32_t fileToken, std::optional<LogHeader> log);

  // The open could not write the record (`failure`, the system's words):
  // every fold waits until a later write of it succeeds.
  void holdFromTheOpen(const QString& failure);
  // After a commit of the owner: records the log's salts when it has
  // started over (left to the next fold while a fold holds the tie). False
  // while the record cannot be written; a record already failing is not
  // tried again here (retryRecord).
  bool logMayHaveStarted();
  // Off the commits' path: tries a record that could not be written again
  // once its backoff has passed. When it wants to be called next, or
  // nothing while the record is current.
  std::optional<std::chrono::steady_clock::time_point> retryRecord();
  // The fold's start of the log's next round: `start` (which flushes the
  // round's header inside its commit) runs with the tie held,
  // so that no record names the round before its header is on the disk.
  // Records the round as logMayHaveStarted does; what `start` returned.
  bool startRound(const std::function<bool()>& start);
  // After the fold's checkpoint: how many frames the log held and how many
  // of them are in the file now.
  void afterFold(int logFrames, int foldedFrames);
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
  // What could not be written to the record, while it cannot; empty when
  // the record is current. Never waits for a write of the record.
  QString recordFailure() const;
  // Called, on the thread that wrote or tried the record, when that
  // changes; it must only post. None once cleared, even one under way.
  void setOnRecordFailureChange(std::function<void()> changed);

 private:
  // Writes the record; false, with the fold held, when it cannot. While it
  // fails, a try before the backoff has passed fails without writing.
  bool recordLocked();
  void failedLocked(const QString& failure);
  // A new log: the file holds the token the last one carried.
  void logStartedLocked(const LogHeader& header);
  // logMayHaveStarted with the tie held.
  bool recordStartedLocked();
  void setRecordFailureLocked(const QString& failure);

  const QString m_path;
  mutable std::mutex m_mutex;
  std::uint32_t m_token;
  // The token this log carries to the file, 0 while none; committed once
  // it is in the log.
  std::uint32_t m_next = 0;
  bool m_nextCommitted = false;
  // The frames the log held once the next token was in it, and whether a
  // fold that stopped short took it into the file.
  int m_nextFrame = 0;
  bool m_nextReached = false;
  // Earlier next tokens of this log that a partial fold took into the file.
  std::vector<std::uint32_t> m_reached;
  // The last write of the record failed: folds that could start the log
  // over wait.
  bool m_recordHeld = false;
  // The same, read without the tie's lock.
  std::atomic<bool> m_retryWanted{false};
  // When a record that failed is tried next, and the pause after that.
  std::chrono::steady_clock::time_point m_retryAt{};
  std::chrono::milliseconds m_backoff{0};
  // Apart from the tie's lock, which a write of the record holds.
  mutable std::mutex m_failureMutex;
  QString m_recordFailure;
  std::function<void()> m_onRecordFailureChange;
  std::optional<LogHeader> m_log;
  bool m_tied = true;
};

}  // namespace zelk::sql
