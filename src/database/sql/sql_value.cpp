/*
 * Builds values in SQLite's storage types and converts them back to C++ types. The member
 * accessors are strict and throw StateError on another type, while the free functions toInteger,
 * toReal, toText, toBoolean and toDateTime switch on the stored type first and convert where they
 * can. Their failures, NULL included, end in cannotRead, which quotes the value in a
 * RowReadException. Date-times travel as plain integers in both directions, through storedSeconds
 * and toDateTime.
 */
#include "database/sql/sql_value.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/time/date_time.h"
#include "database/sql/sql_errors.h"

#include <cmath>
#include <limits>

namespace zelk::sql {

SqlValue::SqlValue(const DateTime& value) : m_type(Type::Integer), m_integer(storedSeconds(value)) {}

// An empty optional leaves the default member values, which are NULL; an engaged one is assigned
// from the constructor for its contents. The other optional constructors work the same way.
SqlValue::SqlValue(const std::optional<QString>& value) {
  if (value) *this = SqlValue(*value);
}
SqlValue::SqlValue(const std::optional<std::int64_t>& value) {
  if (value) *this = SqlValue(static_cast<long long>(*value));
}
SqlValue::SqlValue(const std::optional<double>& value) {
  if (value) *this = SqlValue(*value);
}
SqlValue::SqlValue(const std::optional<bool>& value) {
  if (value) *this = SqlValue(*value);
}
SqlValue::SqlValue(const std::optional<DateTime>& value) {
  if (value) *this = SqlValue(*value);
}

std::int64_t SqlValue::integer() const {
  if (m_type != Type::Integer) throw StateError(QStringLiteral("The value is not an integer: ") + toDebugText());
  return m_integer;
}

double SqlValue::real() const {
  if (m_type != Type::Real) throw StateError(QStringLiteral("The value is not a real: ") + toDebugText());
  return m_real;
}

const QString& SqlValue::text() const {
  if (m_type != Type::Text) throw StateError(QStringLiteral("The value is not text: ") + toDebugText());
  return m_text;
}

// Types are compared before contents, so integer 1 and real 1.0 differ, and a date-time equals the
// integer of its seconds.
bool SqlValue::operator==(const SqlValue& other) const {
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case Type::Null: return true;
    case Type::Integer: return m_integer == other.m_integer;
    case Type::Real: return m_real == other.m_real;
    case Type::Text: return m_text == other.m_text;
  }
  return false;
}

QString SqlValue::toDebugText() const {
  switch (m_type) {
    case Type::Null: return QStringLiteral("NULL");
    case Type::Integer: return QString::number(m_integer);
    case Type::Real: return toQString(formatDouble(m_real));
    case Type::Text: {
      QString quoted = m_text;
      // Quotes are doubled as in an SQL literal: it's becomes 'it''s'.
      quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
      return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
  }
  return {};
}

namespace {

[[noreturn]] void cannotRead(const SqlValue& value, const char* kind) {
  // Both arguments go into one arg call, so a %2 inside the quoted value is not taken for a
  // placeholder.
  throw RowReadException(QStringLiteral("Cannot read %1 as %2").arg(value.toDebugText(), QLatin1String(kind)));
}

// Drops the fraction, so -2.7 gives -2. NaN, infinities and values outside the 64-bit range are
// refused before the cast, which would be undefined for them.
std::int64_t truncateReal(const SqlValue& value, double real) {
  const double truncated = std::trunc(real);
  // 2^63 itself is out of range; anything below it converts exactly.
  if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0) {
    cannotRead(value, "an integer");
  }
  return static_cast<std::int64_t>(truncated);
}

}  // namespace

std::int64_t toInteger(const SqlValue& value) {
  switch (value.type()) {
    case SqlValue::Type::Integer: return value.integer();
    case SqlValue::Type::Real: return truncateReal(value, value.real());
    case SqlValue::Type::Text: {
      bool ok = false;
      // Surrounding spaces are allowed, but the rest must be a whole decimal number: ' 42 ' gives
      // 42, while '1.5' throws.
      const qlonglong parsed = value.text().trimmed().toLongLong(&ok, 10);
      if (!ok) cannotRead(value, "an integer");
      return parsed;
    }
    case SqlValue::Type::Null: break;
  }
  cannotRead(value, "an integer");
}

double toReal(const SqlValue& value) {
  switch (value.type()) {
    case SqlValue::Type::Integer: return static_cast<double>(value.integer());
    case SqlValue::Type::Real: return value.real();
    case SqlValue::Type::Text: {
      bool ok = false;
      const double parsed = value.text().trimmed().toDouble(&ok);
      if (!ok) cannotRead(value, "a real");
      return parsed;
    }
    case SqlValue::Type::Null: break;
  }
  cannotRead(value, "a real");
}

QString toText(const SqlValue& value) {
  switch (value.type()) {
    case SqlValue::Type::Integer: return QString::number(value.integer());
    case SqlValue::Type::Real: return toQString(formatDouble(value.real()));
    case SqlValue::Type::Text: return value.text();
    case SqlValue::Type::Null: break;
  }
  cannotRead(value, "text");
}

bool toBoolean(const SqlValue& value) {
  switch (value.type()) {
    case SqlValue::Type::Integer: return value.integer() != 0;
    case SqlValue::Type::Real: return value.real() != 0.0;
    // Text is not parsed here, so even '0' reads as true.
    case SqlValue::Type::Text: return true;
    case SqlValue::Type::Null: break;
  }
  cannotRead(value, "a boolean");
}

DateTime toDateTime(const SqlValue& value) {
  const std::int64_t seconds = toInteger(value);
  // The limit is 9223372036854 seconds, the largest count that still fits 64 bits once multiplied
  // into microseconds.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000;
  if (seconds > kLimit || seconds < -kLimit) cannotRead(value, "a date-time");
  return DateTime::fromSecondsSinceEpoch(seconds, false);
}

std::int64_t storedSeconds(const DateTime& value) {
  // Integer division in C++ truncates toward zero.
  return value.microsecondsSinceEpoch() / 1'000'000;
}

}  // namespace zelk::sql
