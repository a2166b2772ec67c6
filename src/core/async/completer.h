#pragma once
// A one-shot result that any number of callers await. `Completer<T>` is the
// producing side, `SharedFuture<T>` the awaiting side; every awaiter gets its
// own copy of the value, or the error rethrown. Awaiters resume on a later
// turn of the event loop, in the order in which they began to wait, so that
// completing never runs foreign code inside the completer's caller.
#include "core/errors.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace zelk {

namespace detail {

class CompletionCore {
 public:
  CompletionCore() = default;
  CompletionCore(const CompletionCore&) = delete;
  CompletionCore& operator=(const CompletionCore&) = delete;

  bool isCompleted() const { return m_completed; }
  void addWaiter(std::coroutine_handle<> waiter) { m_waiters.push_back(waiter); }

 protected:
  // Marks the core complete and schedules every waiter.
  void finish();
  std::exception_ptr m_error;

 private:
  bool m_completed = false;
  std::vector<std::coroutine_handle<>> m_waiters;
};

template <typename T>
class CompletionState final : public CompletionCore {
 public:
  void setValue(T value) {
    m_value.emplace(std::move(value));
    finish();
  }
  void setError(std::exception_ptr error) {
    m_error = std::move(error);
    finish();
  }
  T result() const {
    if (m_error) std::rethrow_exception(m_error);
    return *m_value;
  }

 private:
  std::optional<T> m_value;
};

template <>
class CompletionState<void> final : public CompletionCore {
 public:
  void setValue() { finish(); }
  void setError(std::exception_ptr error) {
    m_error = std::move(error);
    finish();
  }
  void result() const {
    if (m_error) std::rethrow_exception(m_error);
  }
};

// Breaks the promise when the last producer goes away without completing,
// so that no awaiter is left suspended for ever.
template <typename T>
class ProducerGuard {
 public:
  explicit ProducerGuard(std::shared_ptr<CompletionState<T>> state) : m_state(std::move(state)) {}
  ~ProducerGuard() {
    if (!m_state->isCompleted()) {
      m_state->setError(std::make_exception_ptr(
          StateError(QStringLiteral("The operation was abandoned before it completed"))));
    }
  }
  CompletionState<T>& state() const { return *m_state; }

 private:
  std::shared_ptr<CompletionState<T>> m_state;
};

}  // namespace detail

template <typename T>
class SharedFuture {
 public:
  bool isCompleted() const { return m_state->isCompleted(); }
  // Two futures are the same when they come from the same completer.
  bool isSameAs(const SharedFuture& other) const { return m_state == other.m_state; }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::shared_ptr<detail::CompletionState<T>> state;
      bool await_ready() const noexcept { return state->isCompleted(); }
      void await_suspend(std::coroutine_handle<> waiter) { state->addWaiter(waiter); }
      T await_resume() const { return state->result(); }
    };
    return Awaiter{m_state};
  }

 private:
  template <typename>
  friend class Completer;
  explicit SharedFuture(std::shared_ptr<detail::CompletionState<T>> state) : m_state(std::move(state)) {}
  std::shared_ptr<detail::CompletionState<T>> m_state;
};

template <typename T>
class Completer {
 public:
  Completer()
      : m_state(std::make_shared<detail::CompletionState<T>>()),
        m_guard(std::make_shared<detail::ProducerGuard<T>>(m_state)) {}

  bool isCompleted() const { return m_state->isCompleted(); }
  SharedFuture<T> future() const { return SharedFuture<T>(m_state); }

  // Completing twice is a programming error.
  template <typename U = T>
    requires(!std::is_void_v<U>)
  void complete(U value) const {
    ensureOpen();
    m_state->setValue(std::move(value));
  }
  template <typename U = T>
    requires std::is_void_v<U>
  void complete() const {
    ensureOpen();
    m_state->setValue();
  }
  void completeError(std::exception_ptr error) const {
    ensureOpen();
    m_state->setError(std::move(error));
  }

 private:
  void ensureOpen() const {
    if (m_state->isCompleted()) throw StateError(QStringLiteral("The operation has already completed"));
  }
  std::shared_ptr<detail::CompletionState<T>> m_state;
  std::shared_ptr<detail::ProducerGuard<T>> m_guard;
};

}  // namespace zelk
