#pragma once
// A column of a generated table, for building conditions and orderings:
// AssetsTable::projectId.equals(id) gives "assets"."project_id" = ? with the
// id bound.
#include "database/sql/expr.h"

#include <cstdint>
#include <vector>

namespace zelk::sql {

struct ColumnSpec;
struct TableSpec;

class Column {
 public:
  constexpr Column(const TableSpec* table, std::uint16_t index) : m_table(table), m_index(index) {}

  const TableSpec& table() const { return *m_table; }
  const ColumnSpec& spec() const;
  std::uint16_t index() const { return m_index; }

  // "assets"."project_id"
  Expr expr() const;
  Expr equals(const SqlValue& value) const;
  Expr notEquals(const SqlValue& value) const;
  Expr lessThan(const SqlValue& value) const;
  Expr lessOrEqual(const SqlValue& value) const;
  Expr greaterThan(const SqlValue& value) const;
  Expr greaterOrEqual(const SqlValue& value) const;
  // An empty list matches no row.
  Expr isIn(const std::vector<SqlValue>& values) const;
  Expr isNotIn(const std::vector<SqlValue>& values) const;
  Expr isNull() const;
  Expr isNotNull() const;

  OrderTerm asc() const { return expr().asc(); }
  OrderTerm desc() const { return expr().desc(); }

 private:
  Expr compare(const char* op, const SqlValue& value) const;

  const TableSpec* m_table;
  std::uint16_t m_index;
};

// lower(<column>), SQLite's ASCII lower-casing.
Expr lower(const Column& column);

}  // namespace zelk::sql
