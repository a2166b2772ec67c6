// Upgrades of project database files from every older schema version, with
// the old files made here from a new one (support/project_database_fixtures),
// checked in the real files with the sqlite3 shell.
#include "support/thrown.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/migrations/schema_step.h"
#include "database/project/project_database.h"
#include "database/project/project_database_errors.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/table_registry.h"
#include "database/sql/sql_errors.h"
#include "database/sql/table_spec.h"
#include "support/project_database_fixtures.h"
#include "support/sqlite_shell.h"

#include <map>
#include <set>

#include <sqlite3.h>

namespace zelk {
namespace {

using testing::sqliteShell;
using testing::writeProjectDatabaseAtVersion;

// A schema by meaning, one line per fact in sorted order: every table; every
// column with its declared type, null rule, default, key position and 0-or-1
// check; every primary and unique key; every named index with its SQL.
// Column order and the CREATE text are left out: a column that an upgrade
// adds lands at the end of its table.
const QString kSchemaQuery = QStringLiteral(
    "SELECT 'table ' || name FROM sqlite_master WHERE type = 'table' "
    "UNION ALL "
    "SELECT 'column ' || m.name || '.' || p.name || ' ' || p.type || CASE WHEN p.\"notnull\" THEN ' NOT NULL' ELSE "
    "'' END || ' default ' || coalesce(p.dflt_value, '-') || ' pk ' || p.pk || CASE WHEN instr(m.sql, 'CHECK (\"' "
    "|| p.name || '\" IN (0, 1))') > 0 THEN ' check' ELSE '' END "
    "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' "
    "UNION ALL "
    "SELECT 'key ' || m.name || ' ' || l.origin || ' (' || (SELECT group_concat(name, ', ') FROM (SELECT name FROM "
    "pragma_index_info(l.name) ORDER BY seqno)) || ')' "
    "FROM sqlite_master m, pragma_index_list(m.name) l WHERE m.type = 'table' AND l.origin <> 'c' "
    "UNION ALL "
    "SELECT 'index ' || name || ' on ' || tbl_name || ': ' || sql FROM sqlite_master WHERE type = 'index' AND sql IS "
    "NOT NULL "
    "ORDER BY 1");

// The version-16 statement declares accessory_lock as BOOLEAN without the
// check that a new file has.
const QString kNewAccessoryLock =
    QStringLiteral("column character_identity_profiles.accessory_lock INTEGER NOT NULL default 0 pk 0 check\n");
const QString kUpgradedAccessoryLock =
    QStringLiteral("column character_identity_profiles.accessory_lock BOOLEAN NOT NULL default 0 pk 0\n");

const QString& newDatabaseSchema() {
  static const QString schema = [] {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("project.db"));
    createProjectDatabase(path);
    return sqliteShell(path, kSchemaQuery);
  }();
  return schema;
}

// What an upgrade from `version` must end with.
QString upgradedSchema(int version) {
  QString expected = newDatabaseSchema();
  if (version >= 2 && version <= 15) {
    EXPECT_TRUE(expected.contains(kNewAccessoryLock));
    expected.replace(kNewAccessoryLock, kUpgradedAccessoryLock);
  }
  return expected;
}

int tablesAt(int version) {
  int count = 0;
  for (const sql::TableSpec* table : db::registeredTables()) count += table->since <= version ? 1 : 0;
  return count;
}

using testing::thrownBy;

class UpgradeFromEveryVersion : public ::testing::TestWithParam<int> {};

TEST_P(UpgradeFromEveryVersion, EndsWithTheSchemaOfANewDatabase) {
  const int version = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  writeProjectDatabaseAtVersion(path, version);
  ASSERT_EQ(sqliteShell(path, QStringLiteral("PRAGMA user_version; SELECT count(*) FROM sqlite_master WHERE type = "
                                             "'table' AND name NOT IN ('sqlite_sequence')")),
            QStringLiteral("%1\n%2\n").arg(version).arg(tablesAt(version)));

  ProjectDatabaseService().open(path)->close();

  EXPECT_EQ(sqliteShell(path, kSchemaQuery), upgradedSchema(version));
  EXPECT_EQ(sqliteShell(path, QStringLiteral("PRAGMA user_version; SELECT key, value FROM project_metadata")),
            QStringLiteral("62\nschemaVersion|62\n"));
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradeFromEveryVersion, ::testing::Range(1, 62));

TEST(SchemaMigration, RowsKeepTheirValuesAndAddedColumnsReadTheirDefaults) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  writeProjectDatabaseAtVersion(path, 2);
  sqliteShell(path,
              QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                             "VALUES ('a1', 'p1', 'Aria', 'character', 100, 200); "
                             "INSERT INTO asset_relations (id, source_asset_id, target_asset_id, relation_type) "
                             "VALUES ('r1', 'a1', 'a2', 'ally'); "
                             "INSERT INTO character_identity_profiles (character_id, outfit_lock) VALUES ('a1', 1);"));

  ProjectDatabaseService().open(path)->close();

  const QString rows = QStringLiteral(
      "SELECT id, name, created_at, updated_at, favorite, quote(last_opened_at) FROM assets; "
      "SELECT id, source_asset_id, quote(project_id), created_at, relation_origin FROM asset_relations; "
      "SELECT character_id, outfit_lock, weapon_lock, accessory_lock, quote(notes) FROM character_identity_profiles");
  EXPECT_EQ(sqliteShell(path, rows),
            QStringLiteral("a1|Aria|100|200|0|NULL\n"
                           "r1|a1|''|0|manual\n"
                           "a1|1|0|0|''\n"));
}

TEST(SchemaMigration, Version15CopiesLegacyTagsOncePerAssetAndText) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  writeProjectDatabaseAtVersion(path, 14);
  sqliteShell(path, QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                   "VALUES ('a1', 'p1', 'Aria', 'character', 0, 0); "
                                   "INSERT INTO asset_tags (asset_id, tag) VALUES ('a1', 'Hero '), ('a1', 'hero'), "
                                   "('a1', '  ');"));

  ProjectDatabaseService().open(path)->close();

  EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT id, project_id, name FROM tags; "
                                             "SELECT asset_id, tag_id FROM asset_tag_links; "
                                             "SELECT tag FROM asset_tags ORDER BY id")),
            QStringLiteral("legacy_a1_hero|p1|hero\n"
                           "a1|legacy_a1_hero\n"
                           "Hero \nhero\n  \n"));
}

TEST(SchemaMigration, FailedStepKeepsTheStoredVersionAndTheNextOpenFinishes) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("project.db"));
  writeProjectDatabaseAtVersion(path, 14);
  // An index under the name of a table that step 40 creates makes that step
  // fail, after steps 15 to 39 have run and added their columns.
  sqliteShell(path, QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                   "VALUES ('a1', 'p1', 'Aria', 'character', 0, 0); "
                                   "INSERT INTO asset_tags (asset_id, tag) VALUES ('a1', 'Hero'); "
                                   "CREATE INDEX ai_usage_logs ON assets (name);"));

  const auto error = thrownBy<ProjectDatabaseUnreadableException>([&] { ProjectDatabaseService().open(path); });
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error->cause());
  } catch (const sql::SqliteException& cause) {
    EXPECT_EQ(cause.resultCode(), SQLITE_ERROR);
    EXPECT_TRUE(cause.statement().contains(QStringLiteral("\"ai_usage_logs\""))) << cause.statement().toStdString();
  }
  EXPECT_EQ(readProjectDatabaseSchemaVersion(path), 14);
  EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                                             "('tags', 'job_dependencies', 'ai_usage_logs') ORDER BY name; "
                                             "SELECT count(*) FROM pragma_table_info('character_identity_profiles') "
                                             "WHERE name IN ('accessory_lock', 'notes'); "
                                             "SELECT count(*) FROM tags")),
            QStringLiteral("job_dependencies\ntags\n2\n1\n"));

  // The columns and the tag copy are met again; each is left as it is.
  sqliteShell(path, QStringLiteral("DROP INDEX ai_usage_logs"));
  ProjectDatabaseService().open(path)->close();
  EXPECT_EQ(sqliteShell(path, kSchemaQuery), upgradedSchema(14));
  EXPECT_EQ(sqliteShell(path, QStringLiteral("PRAGMA user_version; SELECT id FROM tags; SELECT tag_id FROM "
                                             "asset_tag_links")),
            QStringLiteral("62\nlegacy_a1_hero\nlegacy_a1_hero\n"));
}

// SQLite takes column names without regard to ASCII case, so a column added
// by hand in other letters already is the declared one: adding it again
// would fail every open with "duplicate column name".
TEST(SchemaMigration, AColumnAddedByHandInOtherLettersIsTheDeclaredOne) {
  struct Case {
    int version;
    const char* handAdded;
    const char* check;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {14, "ALTER TABLE assets ADD COLUMN Favorite INTEGER NOT NULL DEFAULT 1",
       "SELECT name, favorite FROM assets", "Aria|1\n"},
      {14, "ALTER TABLE assets ADD COLUMN LAST_OPENED_AT INTEGER",
       "SELECT count(*) FROM pragma_table_info('assets') WHERE lower(name) = 'last_opened_at'", "1\n"},
      // A statement of its own in step 16, guarded by the same check.
      {15, "ALTER TABLE character_identity_profiles ADD COLUMN Notes TEXT NOT NULL DEFAULT 'kept'",
       "SELECT notes FROM character_identity_profiles", "kept\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handAdded);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("project.db"));
    writeProjectDatabaseAtVersion(path, c.version);
    sqliteShell(path, QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                     "VALUES ('a1', 'p1', 'Aria', 'character', 0, 0); "
                                     "INSERT INTO character_identity_profiles (character_id) VALUES ('a1'); ") +
                          QLatin1String(c.handAdded));

    std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(path);
    // Rows read through the declared names whatever letters the file uses.
    const std::vector<db::Asset> assets = database->assetDao().getAllAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].name(), "Aria");
    const std::vector<sql::ResultRow> rows = database->query(QStringLiteral("SELECT * FROM assets"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("favorite"), nullptr);
    database->close();
    EXPECT_EQ(readProjectDatabaseSchemaVersion(path), 62);
    EXPECT_EQ(sqliteShell(path, QLatin1String(c.check)), QLatin1String(c.expected));
  }
}

// The step table is written out by hand; it must create every declared table
// and add every later column exactly at the version the declaration gives.
TEST(SchemaSteps, CreateEachTableAndAddEachLaterColumnAtItsDeclaredVersion) {
  std::map<std::string, std::vector<int>> created;
  std::map<std::string, std::vector<int>> added;
  int expectedVersion = 2;
  for (const SchemaStep& step : projectSchemaSteps()) {
    EXPECT_EQ(step.version, expectedVersion++);
    EXPECT_FALSE(step.changes.empty()) << step.version;
    for (const SchemaChange& change : step.changes) {
      SCOPED_TRACE(step.version);
      EXPECT_EQ(change.lastVersion, step.version - 1);
      if (change.kind == SchemaChange::Kind::CreateTable) {
        created[change.table].push_back(step.version);
        EXPECT_EQ(change.firstVersion, 1);
      } else if (change.kind == SchemaChange::Kind::AddColumn) {
        const sql::TableSpec* table = db::findRegisteredTable(change.table);
        ASSERT_NE(table, nullptr) << change.table;
        added[std::string(change.table) + "." + change.column].push_back(step.version);
        // From the table's first version, or from every version for the
        // steps that rely on the column check alone.
        EXPECT_TRUE(change.firstVersion == table->since || change.firstVersion == 1) << change.column;
      }
    }
  }
  EXPECT_EQ(expectedVersion, 63);

  std::set<std::string> laterColumns;
  for (const sql::TableSpec* table : db::registeredTables()) {
    SCOPED_TRACE(table->sqlName);
    if (std::string_view(table->sqlName) == "project_metadata") {
      EXPECT_FALSE(created.contains(table->sqlName));
    } else {
      EXPECT_EQ(created[table->sqlName], std::vector<int>{table->since});
    }
    for (const sql::ColumnSpec& column : table->columns()) {
      if (column.since == table->since) continue;
      const std::string name = std::string(table->sqlName) + "." + column.sqlName;
      laterColumns.insert(name);
      EXPECT_EQ(added[name], std::vector<int>{column.since}) << name;
    }
  }
  EXPECT_EQ(created.size(), 165u);
  EXPECT_EQ(added.size(), laterColumns.size());
}

}  // namespace
}  // namespace zelk
