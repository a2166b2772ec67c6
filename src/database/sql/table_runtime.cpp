/*
 * Applies a TableSpec to rows and bundles, so that generated tables need no logic of their own. On
 * the read side, readFields turns a result row into one field per column, in column order. On the
 * write side, a bundle's slots are matched to columns by position, with the rowid after the last
 * one; checkSlotCount guards that match before toColumns, validateIntegrity or companionText index
 * into them. BundleRef ties a spec to its slots and passes both to these functions.
 */
#include "database/sql/table_runtime.h"

#include "core/errors.h"
#include "database/sql/result_row.h"

#include <QHashFunctions>

#include <string>

namespace zelk::sql {

namespace {

// Expects a value that is not NULL, since the conversions throw on it; readFields handles NULL
// beforehand.
FieldValue readValue(const ColumnSpec& column, const SqlValue& stored) {
  switch (column.kind) {
    case ColumnKind::Text: return FieldValue(toText(stored));
    case ColumnKind::Integer: return FieldValue(toInteger(stored));
    case ColumnKind::Real: return FieldValue(toReal(stored));
    case ColumnKind::Boolean: return FieldValue(toBoolean(stored));
    case ColumnKind::DateTime: return FieldValue(toDateTime(stored));
  }
  return {};
}

QString columnLabel(const TableSpec& table, const ColumnSpec& column) {
  return QLatin1String(table.sqlName) + QLatin1Char('.') + QLatin1String(column.sqlName);
}

void checkSlotCount(const TableSpec& table, const std::vector<Slot>& slots) {
  // The rowid slot may be left out: a table of 3 columns takes 3 or 4 slots.
  if (slots.size() != table.columnCount && slots.size() != table.columnCount + 1) {
    throw ArgumentError(QStringLiteral("A bundle of %1 needs %2 slots and a rowid slot, got %3")
                            .arg(QLatin1String(table.sqlName))
                            .arg(table.columnCount)
                            .arg(slots.size()));
  }
}

}  // namespace

std::vector<FieldValue> readFields(const TableSpec& table, const ResultRow& row, std::string_view tablePrefix) {
  std::vector<FieldValue> fields;
  fields.reserve(table.columnCount);
  std::string key;
  for (std::size_t i = 0; i < table.columnCount; ++i) {
    const ColumnSpec& column = table.columnData[i];
    const SqlValue* stored = nullptr;
    if (tablePrefix.empty()) {
      stored = row.find(column.sqlName, i);
    } else {
      // One string is refilled for each column, giving for example a.id for prefix a and column
      // id.
      key.assign(tablePrefix);
      key += '.';
      key += column.sqlName;
      stored = row.find(key, i);
    }
    // A null pointer means the result has no such column. For a nullable column that counts as
    // NULL, and the empty field keeps later fields aligned with their columns.
    if (stored == nullptr || stored->isNull()) {
      if (!column.nullable) throwNullInColumn(table, i, stored == nullptr);
      fields.emplace_back();
      continue;
    }
    try {
      fields.push_back(readValue(column, *stored));
    } catch (const RowReadException& error) {
      throwUnreadableColumn(table, i, error);
    }
  }
  return fields;
}

void throwNullInColumn(const TableSpec& table, std::size_t column, bool missing) {
  const ColumnSpec& spec = table.columnData[column];
  throw RowReadException(
      QStringLiteral("%1 (%2) is %3 but the column is not nullable")
          .arg(columnLabel(table, spec), QLatin1String(spec.field),
               missing ? QStringLiteral("missing from the result") : QStringLiteral("NULL")));
}

// Puts the column in front of the conversion's own message, as in "assets.favorite: Cannot read
// 'x' as an integer".
void throwUnreadableColumn(const TableSpec& table, std::size_t column, const RowReadException& error) {
  throw RowReadException(columnLabel(table, table.columnData[column]) + QStringLiteral(": ") + error.message());
}

ColumnValues toColumns(const TableSpec& table, const std::vector<Slot>& slots) {
  checkSlotCount(table, slots);
  ColumnValues columns;
  columns.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Absent slots are left out altogether, while a present slot holding null stays in as an
    // explicit NULL.
    if (!slots[i].present) continue;
    const char* name = i < table.columnCount ? table.columnData[i].sqlName : "rowid";
    columns.push_back({name, slots[i].value.toSqlValue()});
  }
  return columns;
}

// Collects the failures of all columns instead of stopping at the first. The rowid slot is not
// checked.
std::vector<IntegrityFailure> validateIntegrity(const TableSpec& table, const std::vector<Slot>& slots,
                                                bool isInserting) {
  checkSlotCount(table, slots);
  std::vector<IntegrityFailure> failures;
  for (std::size_t i = 0; i < table.columnCount; ++i) {
    const ColumnSpec& column = table.columnData[i];
    const Slot& slot = slots[i];
    // A present null breaks a NOT NULL column on inserts and updates alike, even if the column has
    // a default. An absent slot counts only on insert, and only where neither a default nor
    // autoincrement can fill it.
    if (slot.present) {
      if (slot.value.isNull() && !column.nullable) {
        failures.push_back({QLatin1String(column.field), IntegrityReason::NullNotAllowed});
      }
    } else if (isInserting && column.isRequired()) {
      failures.push_back({QLatin1String(column.field), IntegrityReason::RequiredButAbsent});
    }
  }
  return failures;
}

QString companionText(const TableSpec& table, const std::vector<Slot>& slots) {
  checkSlotCount(table, slots);
  const char* name = table.companionName != nullptr ? table.companionName : table.name;
  QString text = QLatin1String(name) + QLatin1Char('(');
  // Runs one past the columns so that rowid is always printed, as Value.absent() when the slots
  // hold none.
  for (std::size_t i = 0; i < table.columnCount + 1; ++i) {
    if (i > 0) text += QStringLiteral(", ");
    text += QLatin1String(i < table.columnCount ? table.columnData[i].field : "rowid") + QStringLiteral(": ");
    if (i < slots.size() && slots[i].present) {
      text += QStringLiteral("Value(") + slots[i].value.toText() + QLatin1Char(')');
    } else {
      text += QStringLiteral("Value.absent()");
    }
  }
  return text + QLatin1Char(')');
}

QString rowText(const TableSpec& table, const std::vector<FieldValue>& fields) {
  QString text = QLatin1String(table.rowText) + QLatin1Char('(');
  // Stops at the shorter of the two lists, so a short field list prints only what it has.
  for (std::size_t i = 0; i < fields.size() && i < table.columnCount; ++i) {
    if (i > 0) text += QStringLiteral(", ");
    text += QLatin1String(table.columnData[i].field) + QStringLiteral(": ") + fields[i].toText();
  }
  return text + QLatin1Char(')');
}

std::size_t hashFields(const std::vector<FieldValue>& fields) {
  std::size_t seed = 0;
  // Each step feeds the previous result back in, so field order matters; an empty list gives 0.
  for (const FieldValue& field : fields) seed = qHashMulti(seed, field.hash());
  return seed;
}

BundleRef::BundleRef(const TableSpec& table, std::vector<Slot> slots) : m_table(&table), m_slots(std::move(slots)) {
  // Checks the member, because the parameter has been moved from. The spec is kept by pointer and
  // must outlive the BundleRef.
  checkSlotCount(table, m_slots);
}

void BundleRef::checkIntegrity(bool isInserting) const {
  std::vector<IntegrityFailure> failures = validateIntegrity(*m_table, m_slots, isInserting);
  // The bundle's text is built only when there is a failure to report.
  if (!failures.empty()) throw InvalidDataException(text(), std::move(failures));
}

}  // namespace zelk::sql
