#include "core/diagnostics/error_hooks.h"

#include "core/errors.h"

#include <cstdio>

namespace zelk {

namespace {

ErrorHook& toolkitHook() {
  static ErrorHook hook;
  return hook;
}

ErrorHook& platformHook() {
  static ErrorHook hook;
  return hook;
}

void report(const ErrorHook& hook, const char* kind, std::exception_ptr error, const QString& stack) {
  if (hook) {
    try {
      hook(error, stack);
      return;
    } catch (...) {
      // A failing hook must not take the process down with it.
    }
  }
  std::fprintf(stderr, "uncaught %s error: %s\n", kind, errorText(error).toUtf8().constData());
}

}  // namespace

ErrorHook setToolkitErrorHook(ErrorHook hook) { return std::exchange(toolkitHook(), std::move(hook)); }

ErrorHook setPlatformErrorHook(ErrorHook hook) { return std::exchange(platformHook(), std::move(hook)); }

void reportToolkitError(std::exception_ptr error, const QString& stack) {
  report(toolkitHook(), "toolkit", std::move(error), stack);
}

void reportPlatformError(std::exception_ptr error, const QString& stack) {
  report(platformHook(), "asynchronous", std::move(error), stack);
}

QString errorText(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("Unknown error");
  try {
    std::rethrow_exception(error);
  } catch (const ZelkException& e) {
    return e.toString();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

QString userErrorText(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("Unknown error");
  try {
    std::rethrow_exception(error);
  } catch (const ZelkException& e) {
    return e.userMessage();
  } catch (...) {
    return errorText(error);
  }
}

}  // namespace zelk
