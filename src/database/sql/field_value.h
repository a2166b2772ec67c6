#pragma once
// One field of a row or bundle with its C++ type kept: what generated rows
// hand to the shared code for their text form, JSON form, hash and bundle
// columns, so each of those rules is written once.
#include "core/time/date_time.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zelk::sql {

class SqlValue;

class FieldValue {
 public:
  enum class Type : std::uint8_t { Null, Text, Integer, Real, Boolean, DateTime };

  FieldValue() = default;
  FieldValue(QString value) : m_type(Type::Text), m_text(std::move(value)) {}
  FieldValue(int value) : m_type(Type::Integer), m_integer(value) {}
  FieldValue(std::int64_t value) : m_type(Type::Integer), m_integer(value) {}
  FieldValue(double value) : m_type(Type::Real), m_real(value) {}
  FieldValue(bool value) : m_type(Type::Boolean), m_integer(value ? 1 : 0) {}
  FieldValue(const DateTime& value) : m_type(Type::DateTime), m_dateTime(value) {}
  // Would silently become a boolean; build a QString instead.
  FieldValue(const char*) = delete;
  FieldValue(std::optional<QString> value);
  FieldValue(const std::optional<std::int64_t>& value);
  FieldValue(const std::optional<double>& value);
  FieldValue(const std::optional<bool>& value);
  FieldValue(const std::optional<DateTime>& value);

  Type type() const { return m_type; }
  bool isNull() const { return m_type == Type::Null; }

  // Typed access for generated constructors; the wrong type throws StateError,
  // and the optional forms give nullopt for NULL.
  const QString& text() const;
  QString takeText();
  std::int64_t integer() const;
  double real() const;
  bool boolean() const;
  DateTime dateTime() const;
  std::optional<QString> takeOptionalText();
  std::optional<std::int64_t> optionalInteger() const;
  std::optional<double> optionalReal() const;
  std::optional<bool> optionalBoolean() const;
  std::optional<DateTime> optionalDateTime() const;

  // The stored form: booleans as 0 or 1, date-times as whole seconds.
  SqlValue toSqlValue() const;
  // The text form rows and bundles print: text as is, "null", "true"/"false",
  // reals with a fraction ("1.0"), date-times as "2025-03-01 14:05:09.000".
  QString toText() const;
  // Equal type and value; a NaN equals nothing; date-times also compare the
  // UTC flag.
  bool operator==(const FieldValue& other) const;
  // Agrees with ==: 0.0 and -0.0 hash alike.
  std::size_t hash() const;

 private:
  void expect(Type type) const;

  Type m_type = Type::Null;
  std::int64_t m_integer = 0;
  double m_real = 0.0;
  DateTime m_dateTime;
  QString m_text;
};

}  // namespace zelk::sql
