/*
 * Marks completion before scheduling waiters, so a later await finds the result ready and never
 * joins the emptied list.
 */
#include "core/async/completer.h"

#include "core/async/event_loop.h"

namespace zelk::detail {

void CompletionCore::finish() {
  m_completed = true;
  std::vector<std::coroutine_handle<>> waiters;
  waiters.swap(m_waiters);
  for (std::coroutine_handle<> waiter : waiters) {
    async::post([waiter] { waiter.resume(); });
  }
}

}  // namespace zelk::detail
