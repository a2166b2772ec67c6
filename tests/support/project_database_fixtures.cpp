#include "support/project_database_fixtures.h"

#include "database/project/project_database.h"
#include "database/project/tables/table_registry.h"
#include "database/sql/database.h"

#include <ranges>
#include <stdexcept>

namespace zelk::testing {

namespace {

// The version whose upgrade step creates the indexes of older tables.
constexpr int kIndexStepVersion = 37;

QString quoted(const char* name) { return sql::quoteIdentifier(QLatin1String(name)); }

}  // namespace

void writeProjectDatabaseAtVersion(const QString& path, int version) {
  if (version < 1 || version > ProjectDatabase::kSchemaVersion) throw std::invalid_argument("no such version");
  createProjectDatabase(path);
  // No schema version: this connection neither migrates nor stamps the file.
  sql::Database database(path);
  database.transaction([&] {
    for (const sql::TableSpec* table : db::registeredTables() | std::views::reverse) {
      if (table->since > version) {
        database.execute(QStringLiteral("DROP TABLE ") + quoted(table->sqlName));
        continue;
      }
      for (const sql::IndexSpec& index : table->indexes()) {
        if (version < kIndexStepVersion) database.execute(QStringLiteral("DROP INDEX ") + quoted(index.name));
      }
      for (const sql::ColumnSpec& column : table->columns()) {
        if (column.since <= version) continue;
        database.execute(QStringLiteral("ALTER TABLE ") + quoted(table->sqlName) + QStringLiteral(" DROP COLUMN ") +
                         quoted(column.sqlName));
      }
    }
    database.execute(QStringLiteral("UPDATE project_metadata SET value = ? WHERE key = 'schemaVersion'"),
                     {QString::number(version)});
    database.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
  });
  database.close();
}

}  // namespace zelk::testing
