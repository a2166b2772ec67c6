/*
 * Builds SQL conditions and order terms by joining text, and appends the bound values in the same
 * left-to-right order, so the nth "?" still meets the nth value. Each operation returns a new
 * expression and leaves its operands as they were. The identifier helpers at the end stand apart:
 * one quotes a name, the others compare two.
 */
#include "database/sql/expr.h"

#include <algorithm>

namespace zelk::sql {

Expr Expr::raw(QString sql, std::vector<SqlValue> params) { return Expr(std::move(sql), std::move(params)); }

Expr Expr::call(const QString& function, const std::vector<Expr>& arguments) {
  QString sql = function + QLatin1Char('(');
  std::vector<SqlValue> params;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) sql += QStringLiteral(", ");
    sql += arguments[i].m_sql;
    params.insert(params.end(), arguments[i].m_params.begin(), arguments[i].m_params.end());
  }
  sql += QLatin1Char(')');
  return Expr(std::move(sql), std::move(params));
}

// An empty side means no condition, so the other side comes back unwrapped and a filter can be
// grown from Expr(). Otherwise both sides get parentheses, which keep their own grouping: "a = ?
// OR b = ?" AND "c = ?" gives "(a = ? OR b = ?) AND (c = ?)".
Expr Expr::combine(const Expr& left, const char* op, const Expr& right) {
  if (left.isEmpty()) return right;
  if (right.isEmpty()) return left;
  std::vector<SqlValue> params = left.m_params;
  params.insert(params.end(), right.m_params.begin(), right.m_params.end());
  return Expr(QLatin1Char('(') + left.m_sql + QStringLiteral(") ") + QLatin1String(op) + QStringLiteral(" (") +
                  right.m_sql + QLatin1Char(')'),
              std::move(params));
}

Expr Expr::operator&&(const Expr& other) const { return combine(*this, "AND", other); }
Expr Expr::operator||(const Expr& other) const { return combine(*this, "OR", other); }

Expr Expr::operator!() const {
  // "NOT ()" is no valid SQL, so no condition stays no condition.
  if (isEmpty()) return *this;
  return Expr(QStringLiteral("NOT (") + m_sql + QLatin1Char(')'), m_params);
}

OrderTerm Expr::asc() const { return OrderTerm{*this, false}; }
OrderTerm Expr::desc() const { return OrderTerm{*this, true}; }

QString quoteIdentifier(const QString& name) {
  QString quoted = name;
  // Inner quotes must be doubled before the outer ones are added: a"b becomes "a""b".
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char16_t asciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

bool sameIdentifier(std::string_view a, std::string_view b) {
  // With both ends given, lengths must match too: "id" differs from "idx".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool sameIdentifier(const QString& a, const QString& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](QChar x, QChar y) { return asciiLower(x.unicode()) == asciiLower(y.unicode()); });
}

}  // namespace zelk::sql
