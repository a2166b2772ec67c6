#pragma once
// One row of a query result: the values by position and by column name.
// Rows of one result share their column names.
#include "database/sql/sql_value.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelk::sql {

class ResultColumns {
 public:
  explicit ResultColumns(std::vector<std::string> utf8Names);
  std::size_t size() const { return m_names.size(); }
  const std::string& name(std::size_t index) const { return m_names[index]; }
  // Position of the column with this name, or -1; `hint` is tried first.
  // Names match as SQLite matches them, ignoring the case of ASCII letters.
  int indexOf(std::string_view name, std::size_t hint = 0) const;

 private:
  std::vector<std::string> m_names;
  std::vector<std::string> m_folded;                      // ASCII lower case
  std::unordered_map<std::string_view, int> m_positions;  // views into m_folded
};

class ResultRow {
 public:
  ResultRow(std::shared_ptr<const ResultColumns> columns, std::vector<SqlValue> values)
      : m_columns(std::move(columns)), m_values(std::move(values)) {}

  std::size_t size() const { return m_values.size(); }
  QString columnName(std::size_t index) const { return QString::fromStdString(m_columns->name(index)); }
  const SqlValue& at(std::size_t index) const { return m_values.at(index); }
  // The value under a result column name ("id", or "assets.id" in a join),
  // nullptr when the result has no such column.
  const SqlValue* find(std::string_view name, std::size_t hint = 0) const;
  // As find, but a missing column throws RowReadException.
  const SqlValue& operator[](std::string_view name) const;

 private:
  std::shared_ptr<const ResultColumns> m_columns;
  std::vector<SqlValue> m_values;
};

// A count or sum read from a result column: NULL (a sum over no rows) is 0.
std::int64_t countAt(const ResultRow& row, std::size_t column);

}  // namespace zelk::sql
