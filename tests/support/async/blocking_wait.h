#pragma once
// Test-side waiting for coroutines. QCoro::waitFor never returns when the
// task throws; these helpers run an event loop until the task has finished
// and rethrow its exception.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>

namespace zelk::testing {

namespace detail {

template <typename T>
struct WaitState {
  bool done = false;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;
  QEventLoop loop;
};

template <typename T>
QCoro::Task<void> captureInto(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      state->value.emplace(true);
    } else {
      state->value.emplace(co_await task);
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  state->loop.quit();
}

}  // namespace detail

// A task that has not finished after this long is reported as hung instead
// of blocking the whole test run; it is a guard, never a measurement.
inline constexpr int kHangGuardMilliseconds = 60'000;

// `guard` is longer only where the work itself is slow on purpose (every
// flush held back, as a slow disk holds it).
template <typename T>
T blockingWait(QCoro::Task<T> task, std::chrono::milliseconds guard = std::chrono::milliseconds(kHangGuardMilliseconds)) {
  auto state = std::make_shared<detail::WaitState<T>>();
  QCoro::Task<void> capture = detail::captureInto(std::move(task), state);
  if (!state->done) {
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
    timer.start(guard);
    state->loop.exec();
    if (!state->done) throw std::runtime_error("blockingWait: the task did not finish");
  }
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

// Lets everything already queued on the event loop run, including work that
// it queues in turn, for a bounded number of rounds.
void drainEvents(int rounds = 16);

}  // namespace zelk::testing
