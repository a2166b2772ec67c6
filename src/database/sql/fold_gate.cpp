#include "database/sql/fold_gate.h"

#include <sqlite3.h>

#include <utility>

namespace zelk::sql {

bool writeInTransaction(sqlite3* handle, const std::function<bool()>& write) {
  if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (write() && sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  if (sqlite3_get_autocommit(handle) == 0) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

void FoldGate::ownerEnters() {
  std::unique_lock<std::mutex> hold(m_mutex);
  // A fold that waited for the owner to leave takes its turn first.
  m_changed.wait(hold, [this] { return ownerMayEnter(); });
  ++m_owner;
}

std::optional<FoldGate::Pass> FoldGate::ownerPasses(std::function<void(Pass)> later) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (!ownerMayEnter() || !m_passing.empty()) {
      m_passing.push_back(std::move(later));
      return std::nullopt;
    }
    if (m_unclaimed == 0) {
      // The round first, on the fold's thread: its header's flush is not
      // this write's to wait for.
      if (m_owner == 0 && roundAsked()) {
        m_passing.push_back(std::move(later));
        return std::nullopt;
      }
      ++m_owner;
      return std::make_shared<Passage>(shared_from_this());
    }
    // Earlier passes are on their way to their askers: this one follows
    // them, or a write begun later would land first.
    m_handing.emplace_back(std::move(later), handedPass());
  }
  hand();
  return std::nullopt;
}

void FoldGate::claim(const Pass& pass) {
  if (pass == nullptr) return;
  const std::lock_guard<std::mutex> hold(m_mutex);
  if (std::exchange(pass->m_unclaimed, false)) --m_unclaimed;
}

FoldGate::Pass FoldGate::enterWithPass() {
  ownerEnters();
  return std::make_shared<Passage>(shared_from_this());
}

FoldGate::Pass FoldGate::handedPass() {
  ++m_owner;
  ++m_unclaimed;
  return std::make_shared<Passage>(shared_from_this(), /*handed=*/true);
}

void FoldGate::queuePassesDue() {
  if (m_passing.empty() || !ownerMayEnter()) return;
  for (std::function<void(Pass)>& later : m_passing) m_handing.emplace_back(std::move(later), handedPass());
  m_passing.clear();
}

void FoldGate::hand() {
  const std::lock_guard<std::mutex> turn(m_handingTurn);
  for (;;) {
    std::pair<std::function<void(Pass)>, Pass> next;
    {
      const std::lock_guard<std::mutex> hold(m_mutex);
      if (m_handing.empty()) return;
      next = std::move(m_handing.front());
      m_handing.erase(m_handing.begin());
    }
    // Outside the gate's lock: a pass dropped here leaves the gate at once.
    next.first(std::move(next.second));
  }
}

void FoldGate::passEnds(bool claimed) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (!claimed && m_unclaimed > 0) --m_unclaimed;
    if (m_owner > 0) --m_owner;
  }
  m_changed.notify_all();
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
      queuePassesDue();
      hold.unlock();
      m_changed.notify_all();
      hand();
      return false;
    }
    m_folding = true;
    beforeCommit = m_beforeFoldCommit;
  }
  // Whoever else writes is given way to: the owner may be waiting.
  sqlite3_busy_timeout(handle, 0);
  // The first write of a log's round flushes the round's new header inside
  // its commit, as SQLite does at this connection's setting, and the owner
  // waits for it: a write of the owner's that reached the disk before that
  // header could leave the old header over the old round's first frames,
  // and a start after a power cut would play them in over pages the file
  // holds newer.
  const bool written = writeInTransaction(handle, [&write, &beforeCommit] {
    if (!write()) return false;
    if (beforeCommit) beforeCommit();
    return true;
  });
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_folding = false;
    queuePassesDue();
  }
  m_changed.notify_all();
  hand();
  return written;
}

bool FoldGate::roundAsked() {
  if (!m_roundOwed) return false;
  if (m_roundAsked) return true;
  m_roundAsked = m_beginRound && m_beginRound();
  return m_roundAsked;
}

void FoldGate::setRoundStarter(const void* owner, std::function<bool()> begin) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  m_roundStarterOwner = owner;
  m_beginRound = std::move(begin);
}

void FoldGate::dropRoundStarter(const void* owner) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    if (m_roundStarterOwner != owner) return;
    m_roundStarterOwner = nullptr;
    m_beginRound = nullptr;
    m_roundOwed = false;
    m_roundAsked = false;
    queuePassesDue();
  }
  m_changed.notify_all();
  hand();
}

void FoldGate::foldEnded(bool roundOwed, std::uint64_t commitsBefore) {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_roundOwed = roundOwed && m_ownerCommits == commitsBefore;
    m_roundAsked = false;
    queuePassesDue();
  }
  m_changed.notify_all();
  hand();
}

void FoldGate::ownerCommitted() {
  const std::lock_guard<std::mutex> hold(m_mutex);
  ++m_ownerCommits;
  m_roundOwed = false;
}

std::uint64_t FoldGate::ownerCommits() const {
  const std::lock_guard<std::mutex> hold(m_mutex);
  return m_ownerCommits;
}

void FoldGate::setBeforeFoldCommit(std::function<void()> hook) {
  const std::lock_guard<std::mutex> hold(m_mutex);
  m_beforeFoldCommit = std::move(hook);
}

}  // namespace zelk::sql
