/*
 * Builds SQL conditions on one table column, keeping the compared values beside the text as
 * parameters instead of writing them into it. Each condition on the column starts from expr(), so
 * quoting and the table prefix are settled in one place.
 */
#include "database/sql/column.h"

#include "database/sql/table_spec.h"

namespace zelk::sql {

// The index is not checked here; it must be below the table's columnCount.
const ColumnSpec& Column::spec() const { return m_table->columnData[m_index]; }

Expr Column::expr() const {
  return Expr::raw(quoteIdentifier(QLatin1String(m_table->sqlName)) + QLatin1Char('.') +
                   quoteIdentifier(QLatin1String(spec().sqlName)));
}

// `op` goes into the SQL as it stands, so only fixed operators may be passed; the value is bound.
Expr Column::compare(const char* op, const SqlValue& value) const {
  return Expr::raw(expr().sql() + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?"), {value});
}

// A null value matches no row, since SQL's = NULL is never true; isNull() tests for that.
Expr Column::equals(const SqlValue& value) const { return compare("=", value); }
Expr Column::notEquals(const SqlValue& value) const { return compare("<>", value); }
Expr Column::lessThan(const SqlValue& value) const { return compare("<", value); }
Expr Column::lessOrEqual(const SqlValue& value) const { return compare("<=", value); }
Expr Column::greaterThan(const SqlValue& value) const { return compare(">", value); }
Expr Column::greaterOrEqual(const SqlValue& value) const { return compare(">=", value); }

namespace {

// One placeholder per value, in order: three values give (?, ?, ?). Database::run throws when the
// counts differ.
Expr inList(const Expr& column, const char* op, const std::vector<SqlValue>& values) {
  QString sql = column.sql() + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" (");
  for (std::size_t i = 0; i < values.size(); ++i) sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
  sql += QLatin1Char(')');
  return Expr::raw(std::move(sql), values);
}

}  // namespace

Expr Column::isIn(const std::vector<SqlValue>& values) const {
  if (values.empty()) return Expr::raw(QStringLiteral("0"));
  return inList(expr(), "IN", values);
}

Expr Column::isNotIn(const std::vector<SqlValue>& values) const {
  // Nothing is excluded, so rows with NULL here match too; a non-empty list leaves them out.
  if (values.empty()) return Expr::raw(QStringLiteral("1"));
  return inList(expr(), "NOT IN", values);
}

Expr Column::isNull() const { return Expr::raw(expr().sql() + QStringLiteral(" IS NULL")); }
Expr Column::isNotNull() const { return Expr::raw(expr().sql() + QStringLiteral(" IS NOT NULL")); }

Expr lower(const Column& column) { return Expr::call(QStringLiteral("lower"), {column.expr()}); }

}  // namespace zelk::sql
