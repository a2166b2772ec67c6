#pragma once
// How a project database file reaches the current schema version. The SQL
// layer runs the strategy while it opens the file and stores the version
// afterwards, only when every statement succeeded.
//
// A new file (stored version 0) gets every table in registry order and then
// the indexes, all in one transaction. An older file gets every change of the
// step table that applies to its stored version, each statement committed on
// its own; a run that fails keeps the old version, and the next open repeats
// the steps, which are all safe to repeat.
#include "database/sql/migration_strategy.h"

#include <QString>

namespace zelk {

namespace sql {
class Database;
}

// The version this build writes into every file it opens, and the highest
// stored version it agrees to open.
inline constexpr int kProjectSchemaVersion = 62;

sql::MigrationStrategy projectMigrationStrategy();

void createProjectSchema(sql::Database& database);
// Throws SchemaVersionTooNewException for a stored version above the
// current one, before any statement runs.
void upgradeProjectSchema(sql::Database& database, int storedVersion);

// The secondary indexes in their fixed order, each "IF NOT EXISTS". Only
// those whose tables exist before `beforeVersion` when it is given.
void createProjectIndexes(sql::Database& database, int beforeVersion = kProjectSchemaVersion + 1);

// Whether the live table has a column of this name as SQLite compares
// names (ASCII letters in any case); false for a table that does not exist.
bool columnExists(sql::Database& database, const QString& table, const QString& column);

}  // namespace zelk
