#pragma once
// The current row of a running select over one table's columns, read in
// place: generated tables build their row straight from it, column by
// column, with no copy of the values in between. Column i of the statement
// is column i of the table. Conversions and failures are those of
// readFields (table_runtime.h): a NULL where the column is NOT NULL, or a
// value that cannot be read as the column's kind, throws RowReadException.
#include "core/time/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace zelk::sql {

class SqlValue;
struct TableSpec;

class StatementRow {
 public:
  // The text last read from each column of one running select. A value
  // equal to the previous row's (a project id, a type, a version) is handed
  // out again, shared, instead of being converted and allocated once more.
  class PreviousTexts {
   public:
    explicit PreviousTexts(std::size_t columns) : m_texts(columns) {}

   private:
    friend class StatementRow;
    std::vector<QString> m_texts;
  };

  StatementRow(sqlite3_stmt* statement, const TableSpec& table, PreviousTexts* previous = nullptr)
      : m_statement(statement), m_table(&table), m_previous(previous) {}

  const TableSpec& table() const { return *m_table; }
  bool isNull(int column) const;
  // The stored value as it is.
  SqlValue value(int column) const;

  QString text(int column) const;
  std::optional<QString> optionalText(int column) const;
  // The stored text as SQLite holds it, UTF-8 and unconverted (a number in
  // its text form); valid only until the select steps on.
  std::string_view utf8Text(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optionalInteger(int column) const;
  double real(int column) const;
  std::optional<double> optionalReal(int column) const;
  bool boolean(int column) const;
  std::optional<bool> optionalBoolean(int column) const;
  DateTime dateTime(int column) const;
  std::optional<DateTime> optionalDateTime(int column) const;

 private:
  [[noreturn]] void throwNull(int column) const;
  [[noreturn]] void rethrowLabelled(int column) const;

  QString storedText(int column) const;

  sqlite3_stmt* m_statement;
  const TableSpec* m_table;
  PreviousTexts* m_previous;
};

}  // namespace zelk::sql
