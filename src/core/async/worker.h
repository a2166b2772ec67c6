#pragma once
// Moves heavy work (hashing, copying trees, ZIP, key derivation) off the UI
// thread and awaits it. The work touches only what it was handed: no
// database, no widgets, no shared state. Its exception, whatever its type,
// reaches the awaiting coroutine.
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelk::async {

namespace detail {

template <typename R>
struct WorkerOutcome {
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
  std::exception_ptr error;
};

}  // namespace detail

template <typename Work>
auto runOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
  using R = std::invoke_result_t<Work&>;
  // QtConcurrent turns foreign exceptions into QUnhandledException; carry
  // the original across instead.
  auto future = QtConcurrent::run([work = std::move(work)]() mutable {
    detail::WorkerOutcome<R> outcome;
    try {
      if constexpr (std::is_void_v<R>) {
        work();
        outcome.value.emplace(true);
      } else {
        outcome.value.emplace(work());
      }
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  });
  detail::WorkerOutcome<R> outcome = co_await future;
  if (outcome.error) std::rethrow_exception(outcome.error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
}

}  // namespace zelk::async
