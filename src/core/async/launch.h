#pragma once
// Fire-and-forget for coroutines. A dropped QCoro task swallows its
// exception; `launch` keeps the task running and hands an escaping exception
// to one process-wide hook (crash diagnostics attach to it at start-up).
#include <QString>

#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

namespace zelk::async {

using UnhandledErrorHook = std::function<void(std::exception_ptr)>;

// Replaces the hook; an empty hook restores the default, which hands the
// error to the platform error hook (crash diagnostics). Returns the previous
// hook.
UnhandledErrorHook setUnhandledErrorHook(UnhandledErrorHook hook);
// Hands an error that nobody awaits to the hook. Never throws.
void reportUnhandledError(std::exception_ptr error) noexcept;

// "<TypeName>: <message>" for our own exceptions, what() for others.
QString describeException(const std::exception_ptr& error);

namespace detail {

template <typename T>
QCoro::Task<void> guarded(QCoro::Task<T> task) {
  try {
    co_await task;
  } catch (...) {
    reportUnhandledError(std::current_exception());
  }
}

}  // namespace detail

// Runs the task to its end without anyone awaiting it.
template <typename T>
void launch(QCoro::Task<T> task) {
  // The guard catches everything, so dropping its own task loses nothing.
  detail::guarded(std::move(task));
}

}  // namespace zelk::async
