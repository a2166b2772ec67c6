/*
 * Suspends the awaiting coroutine on a completer that a job posted to the event loop completes.
 */
#include "core/async/next_turn.h"

#include "core/async/completer.h"
#include "core/async/event_loop.h"

namespace zelk::async {

QCoro::Task<void> nextTurn() {
  Completer<void> turn;
  post([turn]() mutable { turn.complete(); });
  co_await turn.future();
}

}  // namespace zelk::async
