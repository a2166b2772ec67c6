#pragma once
// Moves heavy work (hashing, copying trees, ZIP, key derivation) off the UI
// thread and awaits it. The work touches only what it was handed: no
// database, no widgets, no shared state. Its exception, whatever its type,
// reaches the awaiting coroutine.
#include "core/async/worker_pool.h"
#include "core/async/worker_throttle.h"

#include <QFuture>
#include <QFutureInterface>

#include <exception>
#include <functional>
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

// Where a job goes: a lane of the pool, or a throttle's queue.
struct JobTarget {
  WorkerLane lane = WorkerLane::shared;
  WorkerThrottle* throttle = nullptr;
};

void postJob(JobTarget target, std::function<void()> job);

template <typename Work>
auto awaitJob(JobTarget target, Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
  using R = std::invoke_result_t<Work&>;
  using Outcome = detail::WorkerOutcome<R>;
  QFutureInterface<Outcome> promise;
  promise.reportStarted();
  QFuture<Outcome> future = promise.future();
  // Shared, so that work which can only be moved still fits a job; the job
  // holds the only reference, so the work's captures go on the worker.
  postJob(target, [promise, shared = std::make_shared<Work>(std::move(work))]() mutable {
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

}  // namespace detail

template <typename Work>
auto runOnWorker(Work work, WorkerLane lane = WorkerLane::shared) -> QCoro::Task<std::invoke_result_t<Work&>> {
  return detail::awaitJob(detail::JobTarget{lane, nullptr}, std::move(work));
}

// Runs `work` in its turn of `throttle`, which outlives it.
template <typename Work>
auto runThrottled(WorkerThrottle& throttle, Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
  return detail::awaitJob(detail::JobTarget{WorkerLane::shared, &throttle}, std::move(work));
}

}  // namespace zelk::async
