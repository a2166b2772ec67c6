/*
 * Queues callers by chaining each one to the signal of the caller before it.
 */
#include "core/async/async_mutex.h"

namespace zelk {

AsyncMutex::AsyncMutex() : m_state(std::make_shared<State>()) {}

AsyncMutex::Turn AsyncMutex::enter() {
  Turn turn;
  turn.previous = m_state->last;
  m_state->last = turn.own.future();
  return turn;
}

void AsyncMutex::release(State& state, const Completer<void>& own) {
  // Cleared only if nobody queued since; otherwise a newcomer would skip the line.
  if (state.last && state.last->isSameAs(own.future())) state.last.reset();
  own.complete();
}

}  // namespace zelk
