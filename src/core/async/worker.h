#pragma once
// Moves heavy work (hashing, copying trees, ZIP, key derivation) off the UI
// thread and awaits it. The work touches only what it was handed: no
// database, no widgets, no shared state. Its exception, whatever its type,
// reaches the awaiting coroutine.
#include "core/async/worker_pool.h"

#include <QFuture>
#include <QFutureInterface>

#include <exception>
#include <memory>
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
  using Outcome = detail::WorkerOutcome<R>;
  QFutureInterface<Outcome> promise;
  promise.reportStarted();
  QFuture<Outcome> future = promise.future();
  // Shared, so that work which can only be moved still fits a job; the job
  // holds the only reference, so the work's captures go on the worker.
  postToWorker([promise, shared = std::make_shared<Work>(std::move(work))]() mutable {
    Outcome outcome;
    try {
      if constexpr (std::is_void_v<R>) {
        (*shared)();
        outcome.value.emplace(true);
      } else {
        outcome.value.emplace((*shared)());
      }
    } catch (...) {
      outcome.error = std::current_exception();
    }
    shared.reset();
    promise.reportAndMoveResult(std::move(outcome));
    promise.reportFinished();
  });
  Outcome outcome = co_await future;
  if (outcome.error) std::rethrow_exception(outcome.error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
}

}  // namespace zelk::async
