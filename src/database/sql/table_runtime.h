#pragma once
// The rules every generated table shares, written once: reading a result row,
// the integrity check, a bundle's columns and text form, a row's text form
// and hash. (The JSON form is in row_json.h, the statements in database.cpp.)
// Generated code only lists its fields and calls these.
#include "database/sql/column_value.h"
#include "database/sql/field_value.h"
#include "database/sql/sql_errors.h"
#include "database/sql/sql_value.h"
#include "database/sql/table_spec.h"
#include "database/sql/value.h"

#include <QString>

#include <string_view>
#include <vector>

namespace zelk::sql {

class ResultRow;

// Reads every column of the table from a result row, converted by kind. The
// key of a column is its SQL name, or "<tablePrefix>.<SQL name>" when a prefix
// is given. NULL or a missing column where the column is NOT NULL throws
// RowReadException; a nullable column yields a null field.
std::vector<FieldValue> readFields(const TableSpec& table, const ResultRow& row, std::string_view tablePrefix);
// The two failures of reading a column, worded alike by every reader: NULL
// (or no such result column) where the column is NOT NULL, and a stored value
// that `error` says cannot be read as the column's kind.
[[noreturn]] void throwNullInColumn(const TableSpec& table, std::size_t column, bool missing);
[[noreturn]] void throwUnreadableColumn(const TableSpec& table, std::size_t column, const RowReadException& error);

// `slots` holds one slot per column in order, then the rowid slot.
ColumnValues toColumns(const TableSpec& table, const std::vector<Slot>& slots);
std::vector<IntegrityFailure> validateIntegrity(const TableSpec& table, const std::vector<Slot>& slots,
                                                bool isInserting);
// "AssetsCompanion(id: Value(a1), ..., rowid: Value.absent())"
QString companionText(const TableSpec& table, const std::vector<Slot>& slots);

// "Asset(id: a1, ..., lastOpenedAt: null)"
QString rowText(const TableSpec& table, const std::vector<FieldValue>& fields);
std::size_t hashFields(const std::vector<FieldValue>& fields);

// A bundle as the database writes it: its table and its slots. Built
// implicitly from any generated companion, or from a table spec and slots
// for code that only knows the spec.
class BundleRef {
 public:
  template <class Companion>
    requires requires(const Companion& c) {
      Companion::Table::tableSpec();
      c.slotValues();
    }
  BundleRef(const Companion& companion)
      : m_table(&Companion::Table::tableSpec()), m_slots(companion.slotValues()) {}
  BundleRef(const TableSpec& table, std::vector<Slot> slots);

  const TableSpec& table() const { return *m_table; }
  const std::vector<Slot>& slots() const { return m_slots; }
  ColumnValues columns() const { return toColumns(*m_table, m_slots); }
  QString text() const { return companionText(*m_table, m_slots); }
  // Throws InvalidDataException when the check records a failure.
  void checkIntegrity(bool isInserting) const;

 private:
  const TableSpec* m_table;
  std::vector<Slot> m_slots;
};

}  // namespace zelk::sql
