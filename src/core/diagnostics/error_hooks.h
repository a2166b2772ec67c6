#pragma once
// The two process-wide hooks for uncaught errors: one for errors that escape
// an event handler of the UI toolkit, one for errors that escape a launched
// asynchronous task. Crash diagnostics take both over at start-up.
#include <QString>

#include <exception>
#include <functional>

namespace zelk {

// Receives the error and its stack text (empty when there is none).
using ErrorHook = std::function<void(std::exception_ptr error, const QString& stack)>;

// Each setter returns the hook it replaced.
ErrorHook setToolkitErrorHook(ErrorHook hook);
ErrorHook setPlatformErrorHook(ErrorHook hook);

// Hands an error to the current hook; without a hook the error is written to
// standard error so it is never lost silently.
void reportToolkitError(std::exception_ptr error, const QString& stack = QString());
void reportPlatformError(std::exception_ptr error, const QString& stack = QString());

// The text form of an error: "<Type>: <message>" for our own exceptions, the
// message of other standard exceptions, and a fixed text for anything else.
QString errorText(const std::exception_ptr& error);
// The form every failure line of a screen shows: our exceptions' message
// for the user, without their type's name or what only a developer reads (a
// failed statement's text, a library's own message).
QString userErrorText(const std::exception_ptr& error);

}  // namespace zelk
