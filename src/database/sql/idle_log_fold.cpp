#include "database/sql/idle_log_fold.h"

#include "database/sql/database_files.h"
#include "database/sql/fold_gate.h"
#include "database/sql/log_tie.h"

#include <QFile>

#include <sqlite3.h>

namespace zelk::sql {

// The first commit into a log that was folded whole starts it over, and
// SQLite flushes the log's new header before that commit's pages: the one
// flush a commit still pays under `synchronous = NORMAL`. Begun here, on
// the thread that folded (or within the open), the owner's next commit
// only appends.
bool startLogOver(sqlite3* handle, FoldGate* gate) {
  const auto sameVersionAgain = [handle] {
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      version = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    const QByteArray same = "PRAGMA user_version = " + QByteArray::number(version);
    return version >= 0 && sqlite3_exec(handle, same.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  return gate != nullptr ? gate->foldWrite(handle, sameVersionAgain) : writeInTransaction(handle, sameVersionAgain);
}

IdleLogFold::IdleLogFold(QString path, std::shared_ptr<LogTie> tie, std::shared_ptr<FoldGate> gate)
    : m_path(std::move(path)), m_tie(std::move(tie)), m_gate(std::move(gate)) {
  // A round this fold could not begin is begun here, not in the owner's
  // next write (fold_gate.h).
  if (m_gate) m_gate->setRoundStarter(this, [this] { return foldSoon(); });
}

void IdleLogFold::foldNow() { foldOnce(); }

IdleLogFold::~IdleLogFold() { stop(); }

void IdleLogFold::committed(int frames, std::chrono::milliseconds delay) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stopped) return;
    const auto now = std::chrono::steady_clock::now();
    m_due = frames >= kPromptFrames ? now : now + delay;
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
  }
  m_wake.notify_all();
}

void IdleLogFold::stop() {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_stopped = true;
    if (m_folding != nullptr) sqlite3_interrupt(m_folding);
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  if (m_gate) m_gate->dropRoundStarter(this);
}

bool IdleLogFold::foldSoon() {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stopped) return false;
    m_due = std::chrono::steady_clock::now();
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
  }
  m_wake.notify_all();
  return true;
}

void IdleLogFold::run() {
  std::unique_lock<std::mutex> hold(m_mutex);
  while (!m_stopped) {
    if (!m_due) {
      m_wake.wait(hold);
      continue;
    }
    // A later commit moves the time on while this waits.
    if (std::chrono::steady_clock::now() < *m_due) {
      m_wake.wait_until(hold, *m_due);
      continue;
    }
    m_due.reset();
    hold.unlock();
    foldOnce();
    hold.lock();
  }
}

void IdleLogFold::foldOnce() {
  const std::lock_guard<std::mutex> one(m_oneFold);
  // However the fold ends, what waited for it goes on.
  struct Ended {
    FoldGate* gate;
    bool roundOwed = false;
    std::uint64_t commitsBefore = 0;
    ~Ended() {
      if (gate != nullptr) gate->foldEnded(roundOwed, commitsBefore);
    }
  } ended{m_gate.get()};
  const DatabaseFiles::Connection files(m_path, DatabaseFiles::Role::tool);
  sqlite3* handle = nullptr;
  // Never creates the file: one moved or removed meanwhile is not folded.
  if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    sqlite3_close_v2(handle);
    return;
  }
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stopped) {
      sqlite3_close_v2(handle);
      return;
    }
    m_folding = handle;
  }
  // The read opens the log; a checkpoint on a connection that has not yet
  // read does nothing. A busy file (the owner's own full checkpoint) is
  // left for the next pause.
  sqlite3_exec(handle, "PRAGMA user_version", nullptr, nullptr, nullptr);
  // The token's commit is flushed with the log before the checkpoint, as
  // SQLite does at this setting; it folds nothing itself.
  sqlite3_wal_autocheckpoint(handle, 0);
  sqlite3_exec(handle, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  const LogTie::Fold due = m_tie ? m_tie->beforeFold(handle, *m_gate) : LogTie::Fold::now;
  int logFrames = -1;
  int foldedFrames = -1;
  const int checkpointed = due == LogTie::Fold::now ? sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                                                &logFrames, &foldedFrames)
                                                    : SQLITE_BUSY;
  const bool whole = due == LogTie::Fold::nothing || (checkpointed == SQLITE_OK && foldedFrames == logFrames);
  if (m_tie && checkpointed == SQLITE_OK) m_tie->afterFold(logFrames, foldedFrames);
  // A round not begun for the owner's transaction is begun after a pause,
  // unless the owner's next commit begins it first.
  bool roundBegun = true;
  if (whole) {
    // Its record, before the owner's next commit, and after its header is
    // on the disk.
    const auto start = [this, handle] { return startLogOver(handle, m_gate.get()); };
    if (m_gate) ended.commitsBefore = m_gate->ownerCommits();
    roundBegun = m_tie ? m_tie->startRound(start) : start();
    ended.roundOwed = !roundBegun;
  }
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_folding = nullptr;
    // A reader still on an older state keeps the frames it reads in the
    // log (and a busy file all of them): tried again after a pause, so the
    // file alone gets the last commit once that reader has gone, whether
    // or not the owner commits again.
    if ((!whole || !roundBegun) && !m_stopped && !m_due) m_due = std::chrono::steady_clock::now() + kRetryPause;
  }
  sqlite3_close_v2(handle);
  if (whole) ++m_folds;
}

}  // namespace zelk::sql
