#pragma once
// Future providers held in their loading state, and ones whose load fails,
// so that a test or a tour picture sees a screen's loading and error pages.
#include "core/async/completer.h"
#include "core/state/future_provider.h"

#include <exception>
#include <memory>

namespace zelk::testing {

template <class T>
QCoro::Task<T> awaitHeldValue(SharedFuture<T> value) {
  co_return co_await value;
}

template <class T>
QCoro::Task<T> failWith(std::exception_ptr error) {
  std::rethrow_exception(error);
  co_return T{};
}

// A load that waits until `release`; released before its container goes, so
// no coroutine is left waiting on a container that is gone.
template <class T>
struct HeldLoad {
  Completer<T> completer;

  ProviderOverride overriding(const FutureProvider<T>& provider) const {
    return provider.overrideWith([future = completer.future()](Ref) { return awaitHeldValue(future); });
  }
  void release(T value = {}) const {
    if (!completer.isCompleted()) completer.complete(std::move(value));
  }
};

// A load that fails with `error`.
template <class T, class Error>
ProviderOverride failingLoad(const FutureProvider<T>& provider, Error error) {
  return provider.overrideWith(
      [failure = std::make_exception_ptr(std::move(error))](Ref) { return failWith<T>(failure); });
}

}  // namespace zelk::testing
