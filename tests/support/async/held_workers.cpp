/*
 * Blocks workers on one shared condition variable. Each posted job counts itself in, sleeps until
 * the released flag is set, then counts itself out, and every change wakes all waiters because
 * jobs, test and destructor wait on the same variable for different conditions.
 */
#include "support/async/held_workers.h"

#include "support/async/blocking_wait.h"

#include <chrono>

namespace zelk::testing {

HeldWorkers::HeldWorkers(std::size_t count, const Post& post) : m_state(std::make_shared<State>()), m_count(count) {
  for (std::size_t n = 0; n < count; ++n) {
    // The job holds its own reference to the state, so one that outlasts the destructor's bounded
    // wait still has a mutex to lock.
    post([state = m_state] {
      std::unique_lock lock(state->mutex);
      ++state->running;
      state->changed.notify_all();
      state->changed.wait(lock, [&state] { return state->released; });
      --state->running;
      ++state->ended;
      state->changed.notify_all();
    });
  }
}

HeldWorkers::~HeldWorkers() {
  release();
  std::unique_lock lock(m_state->mutex);
  m_state->changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMilliseconds),
                            [this] { return m_state->ended == m_count; });
}

bool HeldWorkers::waitUntilRunning(std::size_t count) {
  std::unique_lock lock(m_state->mutex);
  return m_state->changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMilliseconds),
                                   [this, count] { return m_state->running >= count; });
}

std::size_t HeldWorkers::running() const {
  const std::lock_guard lock(m_state->mutex);
  return m_state->running;
}

void HeldWorkers::release() {
  const std::lock_guard lock(m_state->mutex);
  m_state->released = true;
  m_state->changed.notify_all();
}

}  // namespace zelk::testing
