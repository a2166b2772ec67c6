/*
 * Writes a bundle with insert-or-update, then reads the row back through the caller's key
 * condition to learn its rowid.
 */
#include "database/project/daos/dao_statements.h"

#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/sql/table_spec.h"

namespace zelk {

std::int64_t upsertReturningRowid(ProjectDatabase& database, const sql::BundleRef& bundle, const sql::Expr& key) {
  database.insertOnConflictUpdate(bundle);
  const QString table = sql::quoteIdentifier(QLatin1String(bundle.table().sqlName));
  // The two-argument arg() fills both places in one pass, so a percent sign inside the key's SQL
  // is not taken for another placeholder.
  const std::vector<sql::ResultRow> rows =
      database.query(QStringLiteral("SELECT %1.rowid FROM %1 WHERE %2").arg(table, key.sql()), key.params());
  // A key that matches no row or several rows fails here. One that matches a single other row
  // would go unnoticed, so the key must carry the bundle's own key values.
  if (rows.size() != 1) {
    throw StateError(QStringLiteral("Expected one row of %1 after insert-or-update, found %2")
                         .arg(QLatin1String(bundle.table().sqlName))
                         .arg(rows.size()));
  }
  return sql::toInteger(rows.front().at(0));
}

}  // namespace zelk
