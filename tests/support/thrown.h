#pragma once
// Catching an expected failure in a test, typed, so its fields can be checked.
#include <QString>

#include <optional>

namespace zelk::testing {

// The exception of type `Exception` that `action` throws, or none.
template <class Exception, class Action>
std::optional<Exception> thrownBy(Action action) {
  try {
    action();
  } catch (const Exception& error) {
    return error;
  }
  return std::nullopt;
}

// The message of the `Exception` that `call` throws, or "<no failure>".
template <class Exception, class Call>
QString failureOf(Call call) {
  const auto error = thrownBy<Exception>(call);
  return error ? error->message() : QStringLiteral("<no failure>");
}

}  // namespace zelk::testing
