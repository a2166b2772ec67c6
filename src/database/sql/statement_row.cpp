/*
 * Reads single columns of the statement's current row, asking SQLite for the stored type first.
 * Matching types are taken straight from SQLite where possible; the rest go through SqlValue and
 * its conversions. NULL ends in throwNull, and a failed conversion is thrown again with the
 * column's label. The optional readers test for NULL first and then call the plain reader, so an
 * unreadable value still throws instead of becoming nullopt.
 */
#include "database/sql/statement_row.h"

#include "database/sql/sql_errors.h"
#include "database/sql/sql_value.h"
#include "database/sql/table_runtime.h"

#include <sqlite3.h>

namespace zelk::sql {

namespace {

// TEXT, and a BLOB written from outside, read as its bytes.
QString readStoredText(sqlite3_stmt* statement, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
  // The size is asked after the data pointer, so it describes the form just fetched. Passing it
  // keeps text with embedded zero bytes whole.
  return QString::fromUtf8(data, sqlite3_column_bytes(statement, column));
}

// Whether UTF-8 bytes that are all ASCII spell exactly this text; any other
// byte answers no, and the caller converts as usual.
bool sameAsciiText(const char* data, int size, const QString& text) {
  // In ASCII one byte is one UTF-16 unit, so differing sizes settle the answer, and equal sizes
  // keep the loop inside both buffers.
  if (text.size() != size) return false;
  const QChar* units = text.constData();
  for (int i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte >= 0x80 || units[i].unicode() != byte) return false;
  }
  return true;
}

}  // namespace

// Without a PreviousTexts slot for the column, each call converts afresh.
QString StatementRow::storedText(int column) const {
  if (m_previous == nullptr || static_cast<std::size_t>(column) >= m_previous->m_texts.size()) {
    return readStoredText(m_statement, column);
  }
  const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
  const int size = sqlite3_column_bytes(m_statement, column);
  QString& previous = m_previous->m_texts[static_cast<std::size_t>(column)];
  // For rows a1, a1, a2 the second read shares the first string and the third replaces the slot.
  // Strings already handed out keep their contents, as QString is implicitly shared. Text with
  // non-ASCII characters is converted every time.
  if (!sameAsciiText(data, size, previous)) previous = QString::fromUtf8(data, size);
  return previous;
}

bool StatementRow::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

SqlValue StatementRow::value(int column) const {
  switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER: return SqlValue(static_cast<long long>(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT: return SqlValue(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL: return {};
    // BLOB lands here with TEXT and is read as UTF-8.
    default: return SqlValue(storedText(column));
  }
}

void StatementRow::throwNull(int column) const {
  throwNullInColumn(*m_table, static_cast<std::size_t>(column), false);
}

void StatementRow::rethrowLabelled(int column) const {
  try {
    // Rethrows the exception being handled, so this may only be called from inside a catch block;
    // with none active the program would terminate.
    throw;
  } catch (const RowReadException& error) {
    throwUnreadableColumn(*m_table, static_cast<std::size_t>(column), error);
  }
}

QString StatementRow::text(int column) const {
  switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: throwNull(column);
    case SQLITE_INTEGER:
    // Numbers go through toText, so they look the same as when read from an SqlValue.
    case SQLITE_FLOAT: return toText(value(column));
    default: return storedText(column);
  }
}

std::string_view StatementRow::utf8Text(int column) const {
  // The type must be asked before sqlite3_column_text, since SQLite leaves it undefined after a
  // conversion.
  if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) throwNull(column);
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
}

std::optional<QString> StatementRow::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

std::int64_t StatementRow::integer(int column) const {
  const int type = sqlite3_column_type(m_statement, column);
  if (type == SQLITE_INTEGER) return sqlite3_column_int64(m_statement, column);
  if (type == SQLITE_NULL) throwNull(column);
  try {
    return toInteger(value(column));
  } catch (const RowReadException&) {
    rethrowLabelled(column);
  }
}

std::optional<std::int64_t> StatementRow::optionalInteger(int column) const {
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

double StatementRow::real(int column) const {
  const int type = sqlite3_column_type(m_statement, column);
  if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) return sqlite3_column_double(m_statement, column);
  if (type == SQLITE_NULL) throwNull(column);
  try {
    return toReal(value(column));
  } catch (const RowReadException&) {
    rethrowLabelled(column);
  }
}

std::optional<double> StatementRow::optionalReal(int column) const {
  if (isNull(column)) return std::nullopt;
  return real(column);
}

bool StatementRow::boolean(int column) const {
  const int type = sqlite3_column_type(m_statement, column);
  if (type == SQLITE_INTEGER) return sqlite3_column_int64(m_statement, column) != 0;
  if (type == SQLITE_NULL) throwNull(column);
  // No relabelling is needed: toBoolean throws only for NULL, which is ruled out above.
  return toBoolean(value(column));
}

std::optional<bool> StatementRow::optionalBoolean(int column) const {
  if (isNull(column)) return std::nullopt;
  return boolean(column);
}

DateTime StatementRow::dateTime(int column) const {
  if (isNull(column)) throwNull(column);
  try {
    // Integers take this path too, so that toDateTime checks their range.
    return toDateTime(value(column));
  } catch (const RowReadException&) {
    rethrowLabelled(column);
  }
}

std::optional<DateTime> StatementRow::optionalDateTime(int column) const {
  if (isNull(column)) return std::nullopt;
  return dateTime(column);
}

}  // namespace zelk::sql
