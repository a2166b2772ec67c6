#pragma once
// Runs asynchronous critical sections one after another, in the order in
// which `run` was called. A failing section does not block later ones. Not
// re-entrant: a section that calls `run` on its own mutex waits for itself.
#include "core/async/completer.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelk {

class AsyncMutex {
 public:
  AsyncMutex();

  // `action` is called with no arguments and returns a QCoro::Task<R>; the
  // caller receives that task's value or error.
  template <typename Action>
  auto run(Action action) -> std::invoke_result_t<Action&> {
    Turn turn = enter();
    return runInTurn(m_state, std::move(turn), std::move(action));
  }

  // True while a section runs or waits.
  bool isLocked() const { return m_state->last.has_value(); }

 private:
  struct State {
    std::optional<SharedFuture<void>> last;  // the signal of the last caller
  };
  struct Turn {
    std::optional<SharedFuture<void>> previous;
    Completer<void> own;
  };

  Turn enter();
  static void release(State& state, const Completer<void>& own);

  template <typename Action>
  static auto runInTurn(std::shared_ptr<State> state, Turn turn, Action action) -> std::invoke_result_t<Action&> {
    // The previous signal never carries an error: release always completes it.
    if (turn.previous) co_await *turn.previous;
    using Result = typename std::invoke_result_t<Action&>::value_type;
    try {
      if constexpr (std::is_void_v<Result>) {
        co_await action();
        release(*state, turn.own);
      } else {
        Result result = co_await action();
        release(*state, turn.own);
        co_return result;
      }
    } catch (...) {
      release(*state, turn.own);
      throw;
    }
  }

  std::shared_ptr<State> m_state;
};

}  // namespace zelk
