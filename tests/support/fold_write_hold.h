#pragma once
// A write of the app's own fold held open on its own thread, as the one that
// begins the log's next round is while the round's header reaches a slow
// disk: the owner's gate stays shut until release(). An edit made meanwhile
// from the window's thread must wait as a coroutine does, so the event loop
// goes on turning and the edit lands once the fold's write has ended.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace zelk::sql {
class Database;
}

namespace zelk::testing {

class FoldWriteHold {
 public:
  // Returns once the fold's write holds the gate (the owner outside).
  explicit FoldWriteHold(sql::Database& database);
  ~FoldWriteHold();
  FoldWriteHold(const FoldWriteHold&) = delete;
  FoldWriteHold& operator=(const FoldWriteHold&) = delete;

  // Whether the fold's write still holds the gate: true right after an edit
  // that did not wait for it.
  bool holding() const;
  // Lets the fold's write end; the owner's waiting edits then go on.
  void release();

  // How long the write holds the gate at most, so that an edit that waits
  // on its thread fails the test instead of hanging it.
  static constexpr std::chrono::seconds kLongestHold{10};

 private:
  std::promise<void> m_release;
  std::shared_future<void> m_released;
  std::atomic<bool> m_holding{false};
  std::thread m_thread;
};

}  // namespace zelk::testing
