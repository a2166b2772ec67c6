#pragma once
// The state of an asynchronous provider: loading, data or error. A reload
// keeps the previous value visible (and a reload after a failure keeps the
// error), so a screen can go on showing what it had while it waits.
// The value is shared, never copied, between the copies of a state: a
// provider's state is copied on every read, and its value may be a whole
// project's rows.
#include "core/errors.h"

#include <QString>

#include <concepts>
#include <exception>
#include <memory>
#include <optional>

namespace zelk {

template <typename T>
class AsyncValue {
 public:
  using ValueType = T;

  static AsyncValue loading() { return AsyncValue(Kind::loading); }
  static AsyncValue data(T value) {
    AsyncValue result(Kind::data);
    result.m_value = std::make_shared<const T>(std::move(value));
    return result;
  }
  static AsyncValue error(std::exception_ptr error) {
    AsyncValue result(Kind::error);
    result.m_error = std::move(error);
    return result;
  }

  bool isLoading() const { return m_kind == Kind::loading; }
  bool hasValue() const { return m_value != nullptr; }
  bool hasError() const { return m_error != nullptr; }
  // True only for the data state itself, not a previous value kept while
  // loading or after an error.
  bool isData() const { return m_kind == Kind::data; }
  bool isError() const { return m_kind == Kind::error; }

  // The value, including a previous one kept during a reload or after an
  // error; null when there is none.
  const T* valueOrNull() const { return m_value.get(); }
  // The same value, shared, for a holder that outlives this state.
  const std::shared_ptr<const T>& sharedValueOrNull() const { return m_value; }
  // The value as above; otherwise rethrows the error, or throws StateError
  // while the first load is still running.
  const T& requireValue() const {
    if (m_value) return *m_value;
    if (m_error) std::rethrow_exception(m_error);
    throw StateError(QStringLiteral("The value is still loading"));
  }
  std::exception_ptr errorOrNull() const { return m_error; }

  // This state seen after `previous`: a loading state keeps the previous
  // value and error, an error state keeps the previous value.
  AsyncValue copyWithPrevious(const AsyncValue& previous) const {
    AsyncValue result = *this;
    if (m_kind == Kind::data) return result;
    if (!result.m_value && previous.m_value) result.m_value = previous.m_value;
    if (m_kind == Kind::loading && !result.m_error) result.m_error = previous.m_error;
    return result;
  }

  bool operator==(const AsyncValue& other) const
    requires std::equality_comparable<T>
  {
    if (m_kind != other.m_kind || m_error != other.m_error) return false;
    if (m_value == other.m_value) return true;
    return m_value && other.m_value && *m_value == *other.m_value;
  }

 private:
  enum class Kind { loading, data, error };
  explicit AsyncValue(Kind kind) : m_kind(kind) {}

  Kind m_kind;
  std::shared_ptr<const T> m_value;
  std::exception_ptr m_error;
};

}  // namespace zelk
