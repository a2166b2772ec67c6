/*
 * Names column kinds and finds a column's position by scanning the constant column array.
 */
#include "database/sql/table_spec.h"

namespace zelk::sql {

const char* columnKindName(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text: return "TEXT";
    case ColumnKind::Integer: return "INTEGER";
    case ColumnKind::Real: return "REAL";
    case ColumnKind::Boolean: return "BOOLEAN";
    case ColumnKind::DateTime: return "DATETIME";
  }
  return "?";
}

int TableSpec::columnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < columnCount; ++i) {
    // The match is exact, case included, and the first hit wins.
    if (name == columnData[i].sqlName) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zelk::sql
