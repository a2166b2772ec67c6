#pragma once
// Folds a database's write-ahead log into its file once the owner has
// stopped committing for a while, so that the file alone (a copy of it, a
// look from another program) holds the last commit of a quiet session.
//
// The fold is a passive checkpoint on a connection and thread of its own:
// it copies what no reader still needs and never takes the writer's lock,
// so a commit of the owner goes on beside it rather than waiting. Its two
// short writes (the next token, the log's next round) pass the owner's
// gate (fold_gate.h) and give way to the owner's transactions.
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

namespace zelk::sql {

class FoldGate;
class LogTie;

// Begins the log's next round with a write that changes nothing (the
// stored version, stored again), on `handle`'s thread: SQLite flushes a
// round's new header inside the first commit that writes into it. Through
// `gate` on a fold's connection, none on the owner's own. Does nothing,
// and returns false, while another writer holds the file or the gate
// keeps the fold out.
bool startLogOver(sqlite3* handle, FoldGate* gate = nullptr);

class IdleLogFold {
 public:
  // A log this many frames long is folded at once rather than after the
  // pause, as SQLite's own automatic checkpoint would (on the committing
  // thread).
  static constexpr int kPromptFrames = 1000;
  // How soon a fold that could not take the whole log is tried again.
  static constexpr std::chrono::milliseconds kRetryPause{250};

  // `tie`, when given, is kept as each fold changes the file (log_tie.h);
  // `gate` is the owner's (fold_gate.h).
  IdleLogFold(QString path, std::shared_ptr<LogTie> tie, std::shared_ptr<FoldGate> gate);
  ~IdleLogFold();
  IdleLogFold(const IdleLogFold&) = delete;
  IdleLogFold& operator=(const IdleLogFold&) = delete;

  // After each commit, with the log's length in frames: the fold is due
  // `delay` later.
  void committed(int frames, std::chrono::milliseconds delay);
  // Interrupts a fold under way and ends the thread; later commits fold
  // nothing.
  void stop();
  // One fold now, on the calling thread. A fold that leaves the whole log in
  // the file begins its next round (startLogOver), so that the owner's next
  // commit does not flush the round's new header itself.
  void foldNow();
  // Folds finished so far: each left the whole log in the file.
  int folds() const { return m_folds.load(); }

 private:
  // A fold as soon as the thread is free; false once stopped.
  bool foldSoon();
  void run();
  void foldOnce();

  const QString m_path;
  const std::shared_ptr<LogTie> m_tie;
  const std::shared_ptr<FoldGate> m_gate;
  // One fold at a time.
  std::mutex m_oneFold;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<std::chrono::steady_clock::time_point> m_due;
  bool m_stopped = false;
  sqlite3* m_folding = nullptr;
  std::thread m_thread;
  std::atomic<int> m_folds{0};
};

}  // namespace zelk::sql
