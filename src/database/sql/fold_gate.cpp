#include "database/sql/fold_gate.h"

#include <sqlite3.h>

#include <QByteArray>

#include <utility>

namespace zelk::sql {

bool writeInTransaction(sqlite3* handle, const std::function<bool()>& write) {
  if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (write() && sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  if (sqlite3_get_autocommit(handle) == 0) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

namespace {

int synchronousLevel(sqlite3* handle) {
  sqlite3_stmt* statement = nullptr;
  int level = -1;
  if (sqlite3_prepare_v2(handle, "PRAGMA synchronous", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    level = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  return level;
}

void setSynchronousLevel(sqlite3* handle, int level) {
  const QByteArray set = "PRAGMA synchronous = " + QByteArray::number(level);
  sqlite3_exec(handle, set.constData(), nullptr, nullptr, nullptr);
}

// Through the connection's own handle of the log: no descriptor of the
// database's files is opened or closed here.
bool flushLog(sqlite3* handle) {
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || log == nullptr ||
      log->pMethods == nullptr) {
    return false;
  }
  return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

}  // namespace

void FoldGate::ownerEnters() {
  std::unique_lock<std::mutex> hold(m_mutex);
  // A fold that waited for the owner to leave takes its turn first.
  m_changed.wait(hold, [this] { return m_owner > 0 || (!m_folding && !m_foldWaiting); });
  ++m_owner;
}

void FoldGate::ownerLeaves() {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_owner > 0) --m_owner;
  }
  m_changed.notify_all();
}

bool FoldGate::foldWrite(sqlite3* handle, const std::function<bool()>& write) {
  std::function<void()> beforeCommit;
  {
    std::unique_lock<std::mutex> hold(m_mutex);
    if (m_folding) return false;
    // Between two of the owner's transactions, not inside one: a burst of
    // them would otherwise never let the fold in.
    m_foldWaiting = true;
    const bool ownerOut = m_changed.wait_for(hold, kOwnerWait, [this] { return m_owner == 0; });
    m_foldWaiting = false;
    if (!ownerOut) {
      hold.unlock();
      m_changed.notify_all();
      return false;
    }
    m_folding = true;
    beforeCommit = m_beforeFoldCommit;
  }
  // Whoever else writes is given way to: the owner may be waiting.
  sqlite3_busy_timeout(handle, 0);
  // The owner waits for this write, so it flushes nothing: the first write
  // of a log's round would flush the round's new header inside its commit.
  // That flush follows once the owner is let in, before anything more
  // happens on this connection (the record of the round, the checkpoint),
  // as the round's header must reach the disk before any later write that
  // counts as saved: the owner's own commits count once the log flusher's
  // flush of the same file has ended.
  const int level = synchronousLevel(handle);
  if (level > 0) setSynchronousLevel(handle, 0);
  bool written = writeInTransaction(handle, [&write, &beforeCommit] {
    if (!write()) return false;
    if (beforeCommit) beforeCommit();
    return true;
  });
  if (level > 0) setSynchronousLevel(handle, level);
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_folding = false;
  }
  m_changed.notify_all();
  if (written && level > 0) written = flushLog(handle);
  return written;
}

void FoldGate::setBeforeFoldCommit(std::function<void()> hook) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  m_beforeFoldCommit = std::move(hook);
}

}  // namespace zelk::sql
