/*
 * Turns a row's field values into a JSON object, pairing them by position with the table's column
 * descriptions, whose field names become the keys.
 */
#include "database/sql/row_json.h"

namespace zelk::sql {

Json fieldsToJson(const TableSpec& table, const std::vector<FieldValue>& fields) {
  Json object = Json::object();
  // Stops at the shorter of the two lists: three values against five columns give three keys, and
  // the other two are absent rather than null.
  for (std::size_t i = 0; i < fields.size() && i < table.columnCount; ++i) {
    const FieldValue& field = fields[i];
    Json& slot = object[table.columnData[i].field];
    switch (field.type()) {
      case FieldValue::Type::Null: slot = nullptr; break;
      case FieldValue::Type::Text: slot = toStd(field.text()); break;
      case FieldValue::Type::Integer: slot = field.integer(); break;
      case FieldValue::Type::Real: slot = field.real(); break;
      case FieldValue::Type::Boolean: slot = field.boolean(); break;
      // Truncated toward zero like the stored seconds.
      case FieldValue::Type::DateTime: slot = field.dateTime().millisecondsSinceEpoch(); break;
    }
  }
  return object;
}

}  // namespace zelk::sql
