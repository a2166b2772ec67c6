#pragma once
// A slot of an insert or update bundle: absent, or present with a value (for
// a nullable column possibly std::nullopt, which writes NULL). The text form
// of a slot is "Value(<value>)" or "Value.absent()".
#include "database/sql/field_value.h"

#include <concepts>
#include <type_traits>
#include <utility>

namespace zelk::sql {

// A slot with its C++ type erased, as the shared bundle code reads it.
struct Slot {
  bool present = false;
  FieldValue value{};
};

template <class T>
class Value {
 public:
  Value() = default;
  template <class U>
    requires(std::constructible_from<T, U &&> && !std::same_as<std::remove_cvref_t<U>, Value>)
  Value(U&& value) : m_present(true), m_value(std::forward<U>(value)) {}

  static Value absent() { return Value(); }

  bool isPresent() const { return m_present; }
  // The value of a present slot (a default-constructed one when absent).
  const T& value() const { return m_value; }

  Slot toSlot() const { return m_present ? Slot{true, FieldValue(m_value)} : Slot{}; }
  bool operator==(const Value& other) const = default;

 private:
  bool m_present = false;
  T m_value{};
};

}  // namespace zelk::sql
