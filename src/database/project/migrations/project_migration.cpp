/*
 * Brings a database file to the current schema, either by creating everything at once or by
 * replaying the changes its stored version still lacks. projectMigrationStrategy hands both routes
 * to the SQL layer. The upgrade walks the step table and passes each applicable change to apply,
 * which looks up table definitions in the registry, so the steps carry names only. Both routes
 * make indexes through createProjectIndexes, which filters one shared list by the age of each
 * index's table.
 */
#include "database/project/migrations/project_migration.h"

#include "core/errors.h"
#include "database/project/migrations/legacy_tag_copy.h"
#include "database/project/migrations/schema_step.h"
#include "database/project/project_database_errors.h"
#include "database/project/tables/table_registry.h"
#include "database/sql/database.h"

#include <cstring>
#include <vector>

namespace zelk {

namespace {

// Neither pointer is owned; both refer to what the table registry returned.
struct ProjectIndex {
  const char* createSql;
  const sql::TableSpec* table;
};

// The index statements in creation order, each with its table.
const std::vector<ProjectIndex>& projectIndexes() {
  // Built on first use. The statement list sets the order, and the tables are searched only to
  // find each owner. If this throws, the static stays uninitialised and the next call tries again.
  static const std::vector<ProjectIndex> indexes = [] {
    std::vector<ProjectIndex> out;
    for (const char* statement : db::createIndexStatements()) {
      const sql::TableSpec* owner = nullptr;
      for (const sql::TableSpec* table : db::registeredTables()) {
        for (const sql::IndexSpec& index : table->indexes()) {
          // Owners are matched by the full statement text, so a difference of one blank between
          // the two lists ends in the StateError below.
          if (std::strcmp(index.createSql, statement) == 0) owner = table;
        }
      }
      if (owner == nullptr) throw StateError(QStringLiteral("An index statement without its table: ") + statement);
      out.push_back({statement, owner});
    }
    return out;
  }();
  return indexes;
}

const sql::TableSpec& registeredTable(const char* sqlName) {
  const sql::TableSpec* table = db::findRegisteredTable(sqlName);
  if (table == nullptr) throw StateError(QStringLiteral("The schema steps name an undeclared table: ") + sqlName);
  return *table;
}

void apply(sql::Database& database, const SchemaStep& step, const SchemaChange& change) {
  switch (change.kind) {
    case SchemaChange::Kind::CreateTable: database.createTable(registeredTable(change.table)); return;
    case SchemaChange::Kind::AddColumn: {
      const sql::TableSpec& table = registeredTable(change.table);
      const int index = table.columnIndex(change.column);
      // Must be tested before the cast below, which would turn -1 into a huge index.
      if (index < 0) {
        throw StateError(QStringLiteral("The schema steps name an undeclared column: %1.%2")
                             .arg(QLatin1String(change.table), QLatin1String(change.column)));
      }
      // createTable uses the current definition, so a table made earlier in this same run already
      // has the column. A repeated run after a failure can meet it too. SQLite rejects adding a
      // column twice.
      if (!columnExists(database, QLatin1String(change.table), QLatin1String(change.column))) {
        database.addColumn(table, static_cast<std::size_t>(index));
      }
      return;
    }
    case SchemaChange::Kind::CopyLegacyTags:
      for (const char* statement : kLegacyTagCopyStatements) database.execute(QString::fromUtf8(statement));
      return;
    // Passes the step's own version as the limit, because tables of later steps may not exist at
    // this point.
    case SchemaChange::Kind::CreateIndexes: createProjectIndexes(database, step.version); return;
  }
}

}  // namespace

// The upgrade ignores the target version it is given: it always runs to the end of the step table.
sql::MigrationStrategy projectMigrationStrategy() {
  return sql::MigrationStrategy{
      .onCreate = [](sql::Database& database) { createProjectSchema(database); },
      .onUpgrade = [](sql::Database& database, int from, int) { upgradeProjectSchema(database, from); },
  };
}

void createProjectSchema(sql::Database& database) {
  // One transaction: the end state is the same as statement by statement,
  // with one commit instead of one per table.
  database.transaction([&] {
    // Tables come first because an index cannot be created without its table.
    for (const sql::TableSpec* table : db::registeredTables()) database.createTable(*table);
    createProjectIndexes(database);
  });
}

void upgradeProjectSchema(sql::Database& database, int storedVersion) {
  // The layer would otherwise store the current version into a newer file.
  if (storedVersion > kProjectSchemaVersion) {
    throw SchemaVersionTooNewException(storedVersion, kProjectSchemaVersion);
  }
  for (const SchemaStep& step : projectSchemaSteps()) {
    for (const SchemaChange& change : step.changes) {
      // storedVersion stays the same throughout the loop. For a file at 36, a change of step 36
      // with range 1 to 35 is skipped, while one of step 37 with range 1 to 36 runs.
      if (change.appliesTo(storedVersion)) apply(database, step, change);
    }
  }
}

void createProjectIndexes(sql::Database& database, int beforeVersion) {
  for (const ProjectIndex& index : projectIndexes()) {
    // The limit is exclusive: 37 admits tables with `since` up to 36, and the default of 63 those
    // up to 62.
    if (index.table->since < beforeVersion) database.execute(QString::fromUtf8(index.createSql));
  }
}

bool columnExists(sql::Database& database, const QString& table, const QString& column) {
  const std::vector<sql::ResultRow> rows =
      database.query(QStringLiteral("PRAGMA table_info(") + sql::quoteIdentifier(table) + QLatin1Char(')'));
  for (const sql::ResultRow& row : rows) {
    if (sql::sameIdentifier(row["name"].text(), column)) return true;
  }
  return false;
}

}  // namespace zelk
