/*
 * Looks up result values by column name: the names are folded to ASCII lower case when the columns
 * are built, and a row then asks that index for a position, which tries the caller's hint before
 * the map.
 */
#include "database/sql/result_row.h"

#include "database/sql/expr.h"
#include "database/sql/sql_errors.h"

namespace zelk::sql {

namespace {

std::string foldAscii(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

ResultColumns::ResultColumns(std::vector<std::string> utf8Names) : m_names(std::move(utf8Names)) {
  m_folded.reserve(m_names.size());
  for (const std::string& name : m_names) m_folded.push_back(foldAscii(name));
  // Runs only once m_folded is complete: the map's keys are views into its strings, and a string
  // added or moved afterwards could leave them dangling.
  for (std::size_t i = 0; i < m_folded.size(); ++i) {
    // Unless the hint matches, the first of two equal names wins.
    m_positions.emplace(std::string_view(m_folded[i]), static_cast<int>(i));
  }
}

int ResultColumns::indexOf(std::string_view name, std::size_t hint) const {
  // With columns id, name, id, a hint of 2 finds the second id, while hints 0 and 1 both give 0. A
  // hint past the end is ignored.
  if (hint < m_names.size() && sameIdentifier(m_names[hint], name)) return static_cast<int>(hint);
  const auto found = m_positions.find(foldAscii(name));
  return found == m_positions.end() ? -1 : found->second;
}

const SqlValue* ResultRow::find(std::string_view name, std::size_t hint) const {
  const int index = m_columns->indexOf(name, hint);
  return index < 0 ? nullptr : &m_values[static_cast<std::size_t>(index)];
}

const SqlValue& ResultRow::operator[](std::string_view name) const {
  const SqlValue* value = find(name);
  if (value == nullptr) {
    throw RowReadException(QStringLiteral("The result has no column ") + QString::fromUtf8(name.data(), name.size()));
  }
  return *value;
}

std::int64_t countAt(const ResultRow& row, std::size_t column) {
  return row.at(column).isNull() ? 0 : toInteger(row.at(column));
}

}  // namespace zelk::sql
