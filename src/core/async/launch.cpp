#include "core/async/launch.h"

#include "core/diagnostics/error_hooks.h"

namespace zelk::async {

namespace {

// By default an escaping error goes to the process-wide platform error hook,
// which crash diagnostics own once the app has started.
void defaultHook(std::exception_ptr error) { reportPlatformError(std::move(error)); }

UnhandledErrorHook& hook() {
  static UnhandledErrorHook current = defaultHook;
  return current;
}

}  // namespace

UnhandledErrorHook setUnhandledErrorHook(UnhandledErrorHook next) {
  UnhandledErrorHook previous = std::move(hook());
  hook() = next ? std::move(next) : UnhandledErrorHook(defaultHook);
  return previous;
}

void reportUnhandledError(std::exception_ptr error) noexcept {
  try {
    hook()(std::move(error));
  } catch (...) {
    // A failing hook must not take the event loop down with it.
  }
}

QString describeException(const std::exception_ptr& error) { return errorText(error); }

}  // namespace zelk::async
