#pragma once
// One value as SQLite stores it: NULL, a 64-bit integer, a double or text.
// Everything the layer binds or reads passes through this type; the
// conversions below follow the stored forms of the column kinds (booleans as
// 0 or 1, date-times as whole seconds).
#include "core/time/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelk::sql {

class SqlValue {
 public:
  enum class Type : std::uint8_t { Null, Integer, Real, Text };

  SqlValue() = default;
  SqlValue(std::nullptr_t) {}
  SqlValue(std::nullopt_t) {}
  SqlValue(int value) : m_type(Type::Integer), m_integer(value) {}
  SqlValue(long value) : m_type(Type::Integer), m_integer(value) {}
  SqlValue(long long value) : m_type(Type::Integer), m_integer(value) {}
  SqlValue(unsigned int value) : m_type(Type::Integer), m_integer(value) {}
  SqlValue(double value) : m_type(Type::Real), m_real(value) {}
  SqlValue(bool value) : m_type(Type::Integer), m_integer(value ? 1 : 0) {}
  SqlValue(QString value) : m_type(Type::Text), m_text(std::move(value)) {}
  // UTF-8 text.
  SqlValue(const char* utf8) : m_type(Type::Text), m_text(QString::fromUtf8(utf8)) {}
  // Whole seconds since the epoch, the fraction dropped toward zero.
  SqlValue(const DateTime& value);
  SqlValue(const std::optional<QString>& value);
  SqlValue(const std::optional<std::int64_t>& value);
  SqlValue(const std::optional<double>& value);
  SqlValue(const std::optional<bool>& value);
  SqlValue(const std::optional<DateTime>& value);

  Type type() const { return m_type; }
  bool isNull() const { return m_type == Type::Null; }
  // The stored value itself; reading the wrong type throws StateError.
  std::int64_t integer() const;
  double real() const;
  const QString& text() const;

  // Same type and value (a NaN equals nothing).
  bool operator==(const SqlValue& other) const;

  // For messages: NULL, numbers in decimal, text in single quotes.
  QString toDebugText() const;

 private:
  Type m_type = Type::Null;
  std::int64_t m_integer = 0;
  double m_real = 0.0;
  QString m_text;
};

// Reading a stored value as a column kind. NULL is not accepted here; the
// callers decide what NULL means. A value that cannot be converted throws
// RowReadException.
//   integer: a stored real is truncated toward zero, a stored text parsed;
//   real:    an integer widened, a text parsed;
//   text:    numbers in their text form (reals with a fraction: "1.0");
//   boolean: 0 is false, anything else true.
std::int64_t toInteger(const SqlValue& value);
double toReal(const SqlValue& value);
QString toText(const SqlValue& value);
bool toBoolean(const SqlValue& value);
// Seconds since the epoch, read back as a local date-time.
DateTime toDateTime(const SqlValue& value);

// Whole seconds of a date-time as stored: the microsecond count divided by a
// million with the fraction dropped toward zero (so 1969-12-31 23:59:58.5 UTC
// is stored as -1, not -2).
std::int64_t storedSeconds(const DateTime& value);

}  // namespace zelk::sql
