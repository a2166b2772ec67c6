#pragma once
// Shares one pending operation between every caller that arrives while it
// runs: the operation is started once, and all callers receive its value or
// its error. Once it has finished, the next call starts a new one.
#include "core/async/completer.h"

#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelk {

template <typename T>
class SingleFlight {
 public:
  SingleFlight() : m_state(std::make_shared<State>()) {}

  // `start` is called only when nothing is pending, at the moment of the
  // call, and returns a QCoro::Task<T>.
  template <typename Start>
  QCoro::Task<T> run(Start start) {
    if (!m_state->pending) {
      Completer<T> completer;
      m_state->pending = completer.future();
      // An operation that finishes before its first wait clears `pending`
      // inside drive(); its callers still await this one.
      const SharedFuture<T> started = completer.future();
      QCoro::Task<T> operation;
      try {
        operation = start();
      } catch (...) {
        m_state->pending.reset();
        completer.completeError(std::current_exception());
        return awaitShared(completer.future());
      }
      // The driver catches everything, so dropping its task loses nothing.
      drive(std::move(operation), completer, m_state);
      return awaitShared(started);
    }
    return awaitShared(*m_state->pending);
  }

  bool isPending() const { return m_state->pending.has_value(); }

 private:
  struct State {
    std::optional<SharedFuture<T>> pending;
  };

  static QCoro::Task<void> drive(QCoro::Task<T> operation, Completer<T> completer, std::shared_ptr<State> state) {
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    try {
      if constexpr (std::is_void_v<T>) {
        co_await operation;
        value.emplace(true);
      } else {
        value.emplace(co_await operation);
      }
    } catch (...) {
      error = std::current_exception();
    }
    // Cleared before the callers resume, so that a caller which retries at
    // once starts a fresh operation instead of joining the finished one.
    if (state->pending && state->pending->isSameAs(completer.future())) state->pending.reset();
    if (error) {
      completer.completeError(error);
    } else if constexpr (std::is_void_v<T>) {
      completer.complete();
    } else {
      completer.complete(std::move(*value));
    }
  }

  static QCoro::Task<T> awaitShared(SharedFuture<T> future) { co_return co_await future; }

  std::shared_ptr<State> m_state;
};

}  // namespace zelk
