#include "core/async/launch.h"

#include "core/errors.h"

#include <QtGlobal>

namespace zelk::async {

namespace {

void defaultHook(std::exception_ptr error) {
  qCritical("Unhandled asynchronous error: %s", qPrintable(describeException(error)));
}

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

QString describeException(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("Unknown error");
  try {
    std::rethrow_exception(error);
  } catch (const ZelkException& exception) {
    return exception.toString();
  } catch (const std::exception& exception) {
    return QString::fromUtf8(exception.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace zelk::async
