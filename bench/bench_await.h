#pragma once
// Waiting for a coroutine's result from a benchmark's plain loop: the event
// loop turns until the task finished, and its error is thrown here.
#include "core/async/launch.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace zelk::bench {

namespace detail {

template <typename T>
QCoro::Task<void> into(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error, bool* done) {
  try {
    value->emplace(co_await std::move(task));
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}

inline QCoro::Task<void> intoVoid(QCoro::Task<void> task, std::exception_ptr* error, bool* done) {
  try {
    co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}

}  // namespace detail

template <typename T>
T await(QCoro::Task<T> task) {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  async::launch(detail::into(std::move(task), &value, &error, &done));
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

inline void awaitVoid(QCoro::Task<void> task) {
  std::exception_ptr error;
  bool done = false;
  async::launch(detail::intoVoid(std::move(task), &error, &done));
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  if (error) std::rethrow_exception(error);
}

}  // namespace zelk::bench
