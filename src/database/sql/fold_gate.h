#pragma once
// Keeps the writes of the app's own fold out of the owner's transactions.
//
// A transaction of the owner begins deferred: it reads a snapshot first,
// and once another connection has committed after that snapshot, SQLite
// refuses its first write (busy, or busy with a stale snapshot) however
// long it waits. So the fold writes (the next token, the log's next round)
// only while the owner is in no transaction and makes no write of its own:
// it waits on its own thread for the owner to leave one, for a while, and
// then gives way. The owner, at the start of a transaction or a lone
// write, waits only for such a fold write (one short transaction on a
// connection that waits for no lock; the one that begins the next round
// flushes the round's header), never for a checkpoint: that is no write and
// passes no gate.
//
// One per owner's connection, shared with its fold's threads.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

namespace zelk::sql {

// Runs `write` (statements on `handle`) in a transaction begun immediate;
// commits when it returns true, else rolls back. False when the
// transaction could not begin, `write` failed or the commit did.
bool writeInTransaction(sqlite3* handle, const std::function<bool()>& write);

// Made shared: a pass keeps its gate.
class FoldGate : public std::enable_shared_from_this<FoldGate> {
 public:
  // The owner's thread: from before its transaction (or a write outside
  // one) begins until it has ended. Nests.
  void ownerEnters();
  void ownerLeaves();

  // The owner inside the gate while the last copy lives (as ownerEnters
  // to ownerLeaves); it may end on any thread.
  class Passage;
  using Pass = std::shared_ptr<Passage>;

  // The owner's thread, without waiting: the pass at once when the owner
  // may enter now and no earlier pass is still on its way, else nullopt,
  // and `later` gets it (on the fold's thread, or on this one) as soon as
  // the fold write holding the gate (or about to) has ended. Passes reach
  // their `later` in the order asked for, and one asked for while earlier
  // ones are on their way is handed behind them, not at once: so the
  // owner's writes that wait land in the order they were begun. Between
  // the hand-over and the pass's end the next fold write waits.
  std::optional<Pass> ownerPasses(std::function<void(Pass)> later);
  // The owner's thread: a pass handed to `later` has reached the one who
  // asked for it; the passes asked for after it may be given at once again.
  void claim(const Pass& pass);
  // As ownerEnters, the pass ending it.
  Pass enterWithPass();

  // How long a fold write waits for the owner to leave its transaction.
  static constexpr std::chrono::milliseconds kOwnerWait{250};

  // The fold's thread (never the owner's): `write` as writeInTransaction
  // runs it, once the owner is outside; the owner then waits at its next
  // entry until this returns. False when the owner stayed inside for
  // kOwnerWait or the write failed. `handle` waits for no lock meanwhile
  // (the owner is kept out, anyone else is given way to); a write that
  // begins the log's next round flushes its header before the owner is let
  // in, as SQLite keeps every later write of the log behind that header.
  bool foldWrite(sqlite3* handle, const std::function<bool()>& write);

  // Tests: runs inside each fold write, before its commit.
  void setBeforeFoldCommit(std::function<void()> hook);

  // The log's next round, owed. A fold that left the whole log in the file
  // begins the round on its own thread; when that write gives way (the
  // owner stayed inside), the owner's next write would begin the round and
  // flush its header on the owner's thread. So while the round is owed a
  // pass asked for with the owner outside waits, as any pass does, for the
  // fold's thread to be asked (`begin`, from `owner`, the fold) to begin it
  // first. `begin` is called under the gate's lock and must not wait; it is
  // false when the fold can no longer run (the pass is then given at once).
  void setRoundStarter(const void* owner, std::function<bool()> begin);
  // The fold `owner` has stopped: nothing waits for it any more.
  void dropRoundStarter(const void* owner);
  // The fold's thread, at the end of each fold: whether the round is owed
  // (a commit of the owner's since `commitsBefore` began it already). The
  // passes that waited for the fold are handed, the round begun or not.
  void foldEnded(bool roundOwed, std::uint64_t commitsBefore);
  // Each commit of the owner's, on its thread: one into a log folded whole
  // begins the round itself.
  void ownerCommitted();
  std::uint64_t ownerCommits() const;

 private:
  bool ownerMayEnter() const { return m_owner > 0 || (!m_folding && !m_foldWaiting); }
  // Under m_mutex: a pass entered and counted as on its way.
  Pass handedPass();
  // Under m_mutex, once the owner may enter: the passes owed, each entered,
  // queued for their hand-over.
  void queuePassesDue();
  // Without m_mutex: the queued hand-overs, in order. One caller at a time
  // hands, so a pass queued later never reaches its `later` first.
  void hand();
  // A pass ends (its Passage destroyed), claimed or not.
  void passEnds(bool claimed);
  // Under m_mutex: the fold's thread asked to begin an owed round, or asked
  // already; false when none is owed or the fold cannot run.
  bool roundAsked();

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_owner = 0;
  bool m_folding = false;
  bool m_foldWaiting = false;
  std::function<void()> m_beforeFoldCommit;
  std::vector<std::function<void(Pass)>> m_passing;
  // Passes entered and owed, in order, not yet handed to their `later`.
  std::vector<std::pair<std::function<void(Pass)>, Pass>> m_handing;
  std::mutex m_handingTurn;
  // Passes handed or about to be that their askers have not claimed yet.
  int m_unclaimed = 0;
  bool m_roundOwed = false;
  bool m_roundAsked = false;
  std::uint64_t m_ownerCommits = 0;
  const void* m_roundStarterOwner = nullptr;
  std::function<bool()> m_beginRound;
};

class FoldGate::Passage {
 public:
  explicit Passage(std::shared_ptr<FoldGate> gate, bool handed = false)
      : m_gate(std::move(gate)), m_unclaimed(handed) {}
  ~Passage() { m_gate->passEnds(!m_unclaimed); }
  Passage(const Passage&) = delete;
  Passage& operator=(const Passage&) = delete;

 private:
  friend class FoldGate;
  std::shared_ptr<FoldGate> m_gate;
  // Handed through a `later` and not claimed yet (under the gate's lock).
  bool m_unclaimed;
};

}  // namespace zelk::sql
