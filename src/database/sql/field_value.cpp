/*
 * Holds one value under a type tag and checks that tag wherever the value is read, converted,
 * compared or hashed. Constructors set the tag together with the member that carries the value;
 * the typed getters pass through one check before touching that member. Integers and booleans
 * share a member, so the tag alone tells 1 from true. Equality and hash both take the tag into
 * account and must be changed together.
 */
#include "database/sql/field_value.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "database/sql/sql_value.h"

#include <QHashFunctions>

namespace zelk::sql {

namespace {

const char* typeName(FieldValue::Type type) {
  switch (type) {
    case FieldValue::Type::Null: return "null";
    case FieldValue::Type::Text: return "text";
    case FieldValue::Type::Integer: return "integer";
    case FieldValue::Type::Real: return "real";
    case FieldValue::Type::Boolean: return "boolean";
    case FieldValue::Type::DateTime: return "date-time";
  }
  return "?";
}

}  // namespace

FieldValue::FieldValue(std::optional<QString> value) {
  // An empty optional leaves the default members, so the field stays Null; a filled one goes
  // through the plain constructor, which sets tag and value.
  if (value) *this = FieldValue(std::move(*value));
}
FieldValue::FieldValue(const std::optional<std::int64_t>& value) {
  if (value) *this = FieldValue(*value);
}
FieldValue::FieldValue(const std::optional<double>& value) {
  if (value) *this = FieldValue(*value);
}
FieldValue::FieldValue(const std::optional<bool>& value) {
  if (value) *this = FieldValue(*value);
}
FieldValue::FieldValue(const std::optional<DateTime>& value) {
  if (value) *this = FieldValue(*value);
}

// The match is exact, with no conversion: real() on an Integer field throws, and so does any plain
// getter on a Null one.
void FieldValue::expect(Type type) const {
  if (m_type != type) {
    throw StateError(QStringLiteral("Expected a %1 field value, found %2")
                         .arg(QLatin1String(typeName(type)), QLatin1String(typeName(m_type))));
  }
}

const QString& FieldValue::text() const {
  expect(Type::Text);
  return m_text;
}
QString FieldValue::takeText() {
  expect(Type::Text);
  // The tag stays Text after the move, so a second call does not throw but finds a string whose
  // content is no longer specified. Take the text once, after any other use of it.
  return std::move(m_text);
}
std::int64_t FieldValue::integer() const {
  expect(Type::Integer);
  return m_integer;
}
double FieldValue::real() const {
  expect(Type::Real);
  return m_real;
}
bool FieldValue::boolean() const {
  expect(Type::Boolean);
  return m_integer != 0;
}
DateTime FieldValue::dateTime() const {
  expect(Type::DateTime);
  return m_dateTime;
}
std::optional<QString> FieldValue::takeOptionalText() {
  // Null has to be caught first, since takeText() would throw on it.
  if (isNull()) return std::nullopt;
  return takeText();
}
std::optional<std::int64_t> FieldValue::optionalInteger() const {
  if (isNull()) return std::nullopt;
  return integer();
}
std::optional<double> FieldValue::optionalReal() const {
  if (isNull()) return std::nullopt;
  return real();
}
std::optional<bool> FieldValue::optionalBoolean() const {
  if (isNull()) return std::nullopt;
  return boolean();
}
std::optional<DateTime> FieldValue::optionalDateTime() const {
  if (isNull()) return std::nullopt;
  return dateTime();
}

SqlValue FieldValue::toSqlValue() const {
  switch (m_type) {
    case Type::Null: return {};
    case Type::Text: return SqlValue(m_text);
    // std::int64_t is long on some platforms and long long on others; the cast gives SqlValue the
    // same argument type on each.
    case Type::Integer: return SqlValue(static_cast<long long>(m_integer));
    case Type::Real: return SqlValue(m_real);
    case Type::Boolean: return SqlValue(m_integer != 0);
    case Type::DateTime: return SqlValue(m_dateTime);
  }
  return {};
}

QString FieldValue::toText() const {
  switch (m_type) {
    case Type::Null: return QStringLiteral("null");
    case Type::Text: return m_text;
    case Type::Integer: return QString::number(m_integer);
    case Type::Real: return toQString(formatDouble(m_real));
    case Type::Boolean: return m_integer != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case Type::DateTime: return m_dateTime.toString();
  }
  return {};
}

bool FieldValue::operator==(const FieldValue& other) const {
  // Keeps Integer 1 apart from Boolean true, though both hold 1 in m_integer, and Null apart from
  // empty text.
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case Type::Null: return true;
    case Type::Text: return m_text == other.m_text;
    case Type::Integer:
    case Type::Boolean: return m_integer == other.m_integer;
    case Type::Real: return m_real == other.m_real;
    case Type::DateTime: return m_dateTime == other.m_dateTime;
  }
  return false;
}

std::size_t FieldValue::hash() const {
  // The tag's number picks the seed, so equal contents under different tags start from different
  // seeds; Null is 0 and hashes to 0. The unsigned product may wrap, which is well defined.
  const std::size_t seed = static_cast<std::size_t>(m_type) * 0x9e3779b97f4a7c15ULL;
  switch (m_type) {
    case Type::Null: return seed;
    case Type::Text: return qHash(m_text, seed);
    case Type::Integer:
    case Type::Boolean: return qHash(static_cast<qint64>(m_integer), seed);
    // -0.0 == 0.0 is true, so both zeros are hashed as the literal 0.0.
    case Type::Real: return qHash(m_real == 0.0 ? 0.0 : m_real, seed);
    case Type::DateTime:
      // The same microsecond count with and without the UTC flag differs in the lowest bit, as
      // equality tells the two apart.
      return qHash(static_cast<qint64>(m_dateTime.microsecondsSinceEpoch()), seed) ^ (m_dateTime.isUtc() ? 1u : 0u);
  }
  return seed;
}

}  // namespace zelk::sql
