#pragma once
// What the table generator knows about a table, as constant data: names,
// columns with their kinds, nullability and defaults, keys, indexes, the
// schema versions, and the exact SQL text of its statements. The shared
// runtime (table_runtime.h) and the database work from this alone.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zelk::sql {

class FieldValue;
class ResultRow;

enum class ColumnKind : std::uint8_t { Text, Integer, Real, Boolean, DateTime };

const char* columnKindName(ColumnKind kind);

struct ColumnSpec {
  const char* field;          // camelCase; JSON key, text-form label, name in integrity failures
  const char* sqlName;        // snake_case
  ColumnKind kind;
  bool nullable;
  bool autoincrement;
  const char* defaultSql;     // the SQL after DEFAULT, or nullptr
  int since;                  // schema version that added the column
  const char* constraintSql;  // "CHECK (...)" of a boolean, "PRIMARY KEY AUTOINCREMENT", or nullptr
  const char* definitionSql;  // "\"favorite\" INTEGER NOT NULL DEFAULT 0 CHECK (...)"
  const char* addColumnSql;   // the statement an upgrade uses to add it

  // NOT NULL, no stored default and not autoincrement: an insert must give it.
  bool isRequired() const { return !nullable && defaultSql == nullptr && !autoincrement; }
};

struct KeySpec {
  const std::uint16_t* columns;  // indexes into the table's columns
  std::size_t count;
  std::span<const std::uint16_t> columnIndexes() const { return {columns, count}; }
};

struct IndexSpec {
  const char* name;
  const char* createSql;  // "CREATE INDEX IF NOT EXISTS ..."
  int position;           // place in the creation order of all indexes, or 0
};

struct TableSpec {
  const char* name;           // plural PascalCase, "Assets"
  const char* sqlName;        // "assets"
  const char* rowType;        // C++ row type, "Asset"
  const char* rowText;        // name the row's text form prints
  const char* companionName;  // nullptr when the table has no companion
  int since;                  // schema version that creates the table
  const ColumnSpec* columnData;
  std::size_t columnCount;
  KeySpec primaryKey;         // empty for none
  const KeySpec* uniqueKeyData;
  std::size_t uniqueKeyCount;
  const IndexSpec* indexData;
  std::size_t indexCount;
  const char* createSql;      // "CREATE TABLE IF NOT EXISTS ...;"
  // Reads a result row through the generated row type and hands back its
  // fields; lets code that only has the spec exercise the typed reader.
  std::vector<FieldValue> (*readTypedRow)(const ResultRow& row, std::string_view tablePrefix);

  std::span<const ColumnSpec> columns() const { return {columnData, columnCount}; }
  std::span<const KeySpec> uniqueKeys() const { return {uniqueKeyData, uniqueKeyCount}; }
  std::span<const IndexSpec> indexes() const { return {indexData, indexCount}; }
  bool hasPrimaryKey() const { return primaryKey.count > 0; }
  // Index of the column with this SQL name, or -1.
  int columnIndex(std::string_view sqlName) const;
};

}  // namespace zelk::sql
