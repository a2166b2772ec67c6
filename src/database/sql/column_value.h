#pragma once
#include "database/sql/sql_value.h"

#include <vector>

namespace zelk::sql {

// A present column of a bundle as it is written: SQL name and stored value.
// "rowid" names SQLite's implicit row number.
struct ColumnValue {
  const char* sqlName;
  SqlValue value;
};
using ColumnValues = std::vector<ColumnValue>;

}  // namespace zelk::sql
