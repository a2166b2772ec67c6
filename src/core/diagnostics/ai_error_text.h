#pragma once
// The text form under which the AI subsystems store and show a failure (a
// failed job's error, "Queue error: " notices): "Bad state: " for a state
// error, "Unsupported operation: " and "TimeoutException: " for their types,
// "Invalid argument(s): " for a refused argument. Errors of the HTTP client
// and of the JSON reader keep their own texts. `errorText` beside it is the
// diagnostics' form and is not this one.
#include "core/errors.h"

#include <exception>

namespace zelk {

// An operation the callee does not offer, e.g. a target a provider cannot serve.
ZELK_DECLARE_EXCEPTION(UnsupportedOperationError, ZelkException)
// A wait that ran out of time.
ZELK_DECLARE_EXCEPTION(TimeoutException, ZelkException)

QString aiErrorText(const std::exception_ptr& error);

}  // namespace zelk
