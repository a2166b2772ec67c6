#pragma once
// A piece of SQL with its bound values: a WHERE condition or an ORDER BY
// term. Values always travel as parameters, never as text.
#include "database/sql/sql_value.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace zelk::sql {

struct OrderTerm;

class Expr {
 public:
  // No condition: a statement without WHERE.
  Expr() = default;
  // SQL text with "?" placeholders, filled in order from `params`.
  static Expr raw(QString sql, std::vector<SqlValue> params = {});
  // A function over expressions, e.g. call("lower", {AssetsTable::name.expr()}).
  static Expr call(const QString& function, const std::vector<Expr>& arguments);

  bool isEmpty() const { return m_sql.isEmpty(); }
  const QString& sql() const { return m_sql; }
  const std::vector<SqlValue>& params() const { return m_params; }

  Expr operator&&(const Expr& other) const;
  Expr operator||(const Expr& other) const;
  Expr operator!() const;

  OrderTerm asc() const;
  OrderTerm desc() const;

 private:
  Expr(QString sql, std::vector<SqlValue> params) : m_sql(std::move(sql)), m_params(std::move(params)) {}
  static Expr combine(const Expr& left, const char* op, const Expr& right);

  QString m_sql;
  std::vector<SqlValue> m_params;
};

struct OrderTerm {
  Expr expr{};
  bool descending = false;
};

// What a select reads: the condition, the order and an optional page.
struct Query {
  Expr where{};
  std::vector<OrderTerm> orderBy{};
  std::optional<std::int64_t> limit{};
  std::int64_t offset = 0;
};

// SQL text of a quoted identifier: "name" with inner quotes doubled.
QString quoteIdentifier(const QString& name);
// Whether two identifiers name the same thing to SQLite: equal but for the
// case of ASCII letters (other letters must match exactly).
bool sameIdentifier(std::string_view a, std::string_view b);
bool sameIdentifier(const QString& a, const QString& b);

}  // namespace zelk::sql
