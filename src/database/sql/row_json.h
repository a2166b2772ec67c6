#pragma once
// The JSON form of generated rows: field names as keys in column order,
// booleans as JSON booleans, date-times as integer milliseconds since the
// epoch (floored, also before 1970), empty fields as null. Kept out of the generated headers so that
// they stay free of the JSON library.
#include "core/json/json.h"
#include "database/sql/field_value.h"
#include "database/sql/table_spec.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace zelk::sql {

Json fieldsToJson(const TableSpec& table, const std::vector<FieldValue>& fields);

template <class Row>
Json toJson(const Row& row) {
  return fieldsToJson(Row::Table::tableSpec(), row.fieldValues());
}

}  // namespace zelk::sql
