#pragma once
// What generated table headers include: the slot and field types, column
// handles and DateTime. Deliberately light: no SQLite, JSON or widget headers.
#include "core/time/date_time.h"
#include "database/sql/column.h"
#include "database/sql/column_value.h"
#include "database/sql/field_value.h"
#include "database/sql/value.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelk::sql {
struct TableSpec;
class ResultRow;
class StatementRow;
}  // namespace zelk::sql
