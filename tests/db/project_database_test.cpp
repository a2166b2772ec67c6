// The project database file as the sqlite3 shell sees it after creation and
// after each way an open can go: a new file, a file that is current, newer,
// missing, empty, not a database or locked by another connection; and the
// table accessors of an open database.
#include "support/thrown.h"
#include "database/project/project_database.h"
#include "database/project/project_database_errors.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/project_metadata.h"
#include "database/project/tables/table_registry.h"
#include "database/sql/sql_errors.h"
#include "support/async/blocking_wait.h"
#include "support/project_database_fixtures.h"
#include "support/sqlite_shell.h"
#include "support/temp_folders.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::sqliteShell;
using testing::writeTextFile;

// Gives a list the form of shell output, where each row ends in a newline: {"a", "b"} becomes
// "a\nb\n". An empty list gives a single newline, while a query without rows prints nothing, so it
// does not suit an empty result.
QString lines(const QStringList& items) { return items.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

// Keeps the registry's order, because the names are compared with sqlite_master sorted by rowid; a
// table created out of turn fails like a missing one.
QStringList registryTableNames() {
  QStringList names;
  for (const sql::TableSpec* table : db::registeredTables()) names << QLatin1String(table->sqlName);
  return names;
}

// Listed in the order of creation, since the comparison sorts by rowid. A new index has to be
// entered at the position where it is created, not simply added at the end.
const QStringList kIndexNames = {
    QStringLiteral("idx_assets_project_id"),         QStringLiteral("idx_assets_type"),
    QStringLiteral("idx_assets_name"),               QStringLiteral("idx_assets_updated_at"),
    QStringLiteral("idx_assets_project_type_updated"), QStringLiteral("idx_asset_tags_asset_id"),
    QStringLiteral("idx_asset_tags_tag"),            QStringLiteral("idx_asset_tag_links_asset_id"),
    QStringLiteral("idx_asset_tag_links_tag_id"),    QStringLiteral("idx_asset_relations_source"),
    QStringLiteral("idx_asset_relations_target"),    QStringLiteral("idx_scene_characters_scene_id"),
    QStringLiteral("idx_timeline_clips_track_id"),   QStringLiteral("idx_timeline_clips_start_seconds"),
    QStringLiteral("idx_scene_draft_snapshots_scene_created"), QStringLiteral("idx_scene_draft_snapshots_scene_list"),
    QStringLiteral("idx_characters_project_id"),     QStringLiteral("idx_wardrobes_project_id"),
    QStringLiteral("idx_weapons_project_id"),        QStringLiteral("idx_environments_project_id"),
};

using testing::thrownBy;

// Rethrows the stored cause so that thrownBy can catch it as the wanted type. Callers assert that
// the result holds a value before they read from it.
template <class Exception>
std::optional<Exception> causeOf(const ProjectDatabaseAccessException& error) {
  return thrownBy<Exception>([&] { std::rethrow_exception(error.cause()); });
}

// Gives every test its own temporary folder and a service. Files are prepared with
// createProjectDatabase(), the shell or raw bytes, then opened through the service or directly,
// and finally judged from outside by the shell or byte for byte.
class ProjectDatabaseTest : public ::testing::Test {
 protected:
  // Only joins text: neither the folder nor the file comes into being here.
  QString path(const QString& name = QStringLiteral("database/project.db")) const {
    return m_folder.path() + QLatin1Char('/') + name;
  }

  QTemporaryDir m_folder;
  ProjectDatabaseService m_service;
};

// The folders `package/database` do not exist beforehand, so creating the database has to make
// them too. The shell then reads the finished file through a connection of its own.
TEST_F(ProjectDatabaseTest, NewDatabaseHoldsTheWholeSchemaAtVersion62) {
  const QString file = path(QStringLiteral("package/database/project.db"));
  createProjectDatabase(file);

  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("62\n"));
  // sqlite_sequence is left out because SQLite adds it by itself for AUTOINCREMENT columns, so it
  // has no entry in the registry.
  const QString tables = sqliteShell(
      file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                           "ORDER BY rowid"));
  // The shell ends each row with a newline, so counting newlines counts tables. The fixed number
  // catches a table lost from registry and file alike, which the comparison below would let pass.
  EXPECT_EQ(tables.count(QLatin1Char('\n')), 166);
  EXPECT_EQ(tables, lines(registryTableNames()));
  // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE constraints have a null `sql`; the
  // condition drops them and leaves the declared ones.
  EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                             "ORDER BY rowid")),
            lines(kIndexNames));
  EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')")),
            QStringLiteral("0\n"));
  EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT key, value FROM project_metadata")),
            QStringLiteral("schemaVersion|62\n"));

  // The whole sqlite_master text is the reviewed golden one.
  const QString dump = sqliteShell(
      file, QStringLiteral("SELECT type || ' ' || name || CASE WHEN type = 'index' THEN ' on ' || tbl_name ELSE '' "
                           "END || char(10) || coalesce(sql || char(10), '') FROM sqlite_master ORDER BY rowid"));
  // Needs ZELK_SOURCE_DIR in the environment to find the golden file. A change to a table, a
  // column, an index or their order has to be made in that file as well, or this comparison fails.
  EXPECT_EQ(dump, QString::fromUtf8(readTextFile(qEnvironmentVariable("ZELK_SOURCE_DIR") +
                                                 QStringLiteral("/tests/schema/golden/sqlite_master.txt"))));
}

// Probes five files through the free function and the service, and compares bytes and folder
// listing before and after.
TEST_F(ProjectDatabaseTest, ReadingTheVersionNeverWrites) {
  writeTextFile(path(QStringLiteral("empty.db")), {});
  writeTextFile(path(QStringLiteral("text.db")), QByteArray("not a database, just some text\n").repeated(200));
  createProjectDatabase(path(QStringLiteral("new.db")));
  createProjectDatabase(path(QStringLiteral("newer.db")));
  // Raises the stored number alone; the tables stay those of version 62.
  sqliteShell(path(QStringLiteral("newer.db")), QStringLiteral("PRAGMA user_version = 63"));

  // Beside each file its session's record of the log it kept.
  const QStringList listed = QDir(m_folder.path()).entryList(QDir::Files, QDir::Name);
  // The listing is taken once the files are ready and compared again after the loop, so a journal
  // left behind or a newly made missing.db would be noticed.
  EXPECT_EQ(listed, (QStringList{QStringLiteral("empty.db"), QStringLiteral("new.db"), QStringLiteral("new.db.log-owner"),
                                 QStringLiteral("newer.db"), QStringLiteral("newer.db.log-owner"),
                                 QStringLiteral("text.db")}));
  // An empty file counts as a database of version 0, since SQLite takes zero bytes for a new
  // database. A missing file and plain text have no version, which is nullopt and must not be
  // confused with 0.
  const struct {
    const char* file;
    std::optional<int> version;
  } cases[] = {{"missing.db", std::nullopt}, {"empty.db", 0}, {"text.db", std::nullopt}, {"new.db", 62},
               {"newer.db", 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = path(QLatin1String(c.file));
    const QByteArray before = QFileInfo::exists(file) ? readTextFile(file) : QByteArray();
    EXPECT_EQ(readProjectDatabaseSchemaVersion(file), c.version);
    EXPECT_EQ(m_service.schemaVersion(file), c.version);
    // Expects the file to exist just when it did before. For missing.db the bytes are null and
    // there is no version, so it must still be absent; text.db passes by its bytes, and empty.db
    // by its version 0 even if its empty content reads as null.
    EXPECT_EQ(QFileInfo::exists(file), !before.isNull() || c.version.has_value());
    if (QFileInfo::exists(file)) {
      EXPECT_EQ(readTextFile(file), before);
    }
  }
  EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files, QDir::Name), listed);
}

// The service refuses a missing path, whereas createProjectDatabase() would make the file. The
// cause is a StateError and not a SQLite error, so code that reads a result code from the cause
// must be ready for that.
TEST_F(ProjectDatabaseTest, MissingFileIsUnavailableAndNothingIsCreated) {
  const QString file = path(QStringLiteral("gone/database/project.db"));
  const auto error = thrownBy<ProjectDatabaseUnavailableException>([&] { m_service.open(file); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path(), file);
  EXPECT_EQ(error->toString(), QStringLiteral("ProjectDatabaseUnavailableException: storage at ") + file +
                                   QStringLiteral(" is not reachable (StateError: database file does not exist)"));
  const auto cause = causeOf<StateError>(*error);
  ASSERT_TRUE(cause);
  EXPECT_EQ(cause->message(), QStringLiteral("database file does not exist"));
  // Looks at the outermost missing folder, so even a half-made path would fail.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));
}

// A file at 63 stands for one written by a later application. Three ways of opening it are tried,
// and the same `before` is compared after the first and again at the end.
TEST_F(ProjectDatabaseTest, NewerFileIsRefusedAndKeepsItsBytes) {
  const QString file = path();
  createProjectDatabase(file);
  sqliteShell(file, QStringLiteral("PRAGMA user_version = 63"));
  // Read after the version was raised, so that change is part of the baseline.
  const QByteArray before = readTextFile(file);
  const QByteArray record = readTextFile(file + QStringLiteral(".log-owner"));

  const auto error = thrownBy<SchemaVersionTooNewException>([&] { m_service.open(file); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->foundVersion(), 63);
  EXPECT_EQ(error->supportedVersion(), 62);
  EXPECT_EQ(error->toString(),
            QStringLiteral("SchemaVersionTooNewException: database schema v63 is newer than the supported v62; "
                           "upgrade the application before opening this project"));
  EXPECT_EQ(readTextFile(file), before);
  // The exact listing also shows that the refused open left no journal or write-ahead log beside
  // the file.
  EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files),
            (QStringList{QStringLiteral("project.db"), QStringLiteral("project.db.log-owner")}));
  EXPECT_EQ(readTextFile(file + QStringLiteral(".log-owner")), record) << "the record of the session that made it";

  // Past the service's check, the migration refuses it too instead of
  // storing version 62 into it.
  EXPECT_THROW(createProjectDatabase(file), SchemaVersionTooNewException);
  // Built without the service, so the refusal has to come from the opening sequence itself, which
  // must also leave the object closed.
  ProjectDatabase direct(file);
  EXPECT_THROW(initializeDatabaseOrClose(direct), SchemaVersionTooNewException);
  EXPECT_TRUE(direct.isClosed());
  EXPECT_EQ(readTextFile(file), before);
}

// The text is 31 bytes repeated 200 times, 6200 in all, well past SQLite's 100-byte header. The
// wrong signature at its start is what leads to SQLITE_NOTADB.
TEST_F(ProjectDatabaseTest, FileThatIsNotADatabaseIsUnreadable) {
  const QString file = path();
  writeTextFile(file, QByteArray("not a database, just some text\n").repeated(200));

  const auto error = thrownBy<ProjectDatabaseUnreadableException>([&] { m_service.open(file); });
  ASSERT_TRUE(error);
  const auto cause = causeOf<sql::SqliteException>(*error);
  ASSERT_TRUE(cause);
  EXPECT_EQ(cause->resultCode(), SQLITE_NOTADB);
  // The inner text is taken from the cause itself, so the test does not depend on SQLite's own
  // wording.
  EXPECT_EQ(error->toString(), QStringLiteral("ProjectDatabaseUnreadableException: database at ") + file +
                                   QStringLiteral(" is not a readable SQLite database (") + cause->toString() +
                                   QLatin1Char(')'));

  // The failed opening sequence closes what it opened.
  ProjectDatabase database(file);
  // At this level the plain SqliteException comes out; the typed failure seen above is what the
  // service makes of it.
  EXPECT_THROW(initializeDatabaseOrClose(database), sql::SqliteException);
  EXPECT_TRUE(database.isClosed());
}

// Unlike a missing file, one of zero bytes is accepted: it reads as version 0 and gets the
// complete schema.
TEST_F(ProjectDatabaseTest, EmptyFileBecomesAFullDatabase) {
  const QString file = path();
  writeTextFile(file, {});
  // Closed before the shell looks, so the file is read with no connection of the program on it.
  m_service.open(file)->close();
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA user_version; SELECT count(*) FROM sqlite_master WHERE type = "
                                             "'table' AND name <> 'sqlite_sequence'; SELECT * FROM project_metadata")),
            QStringLiteral("62\n166\nschemaVersion|62\n"));
}

// Uses the plain sqlite3 API for the rival connection, so the lock is independent of the program's
// own database classes.
TEST_F(ProjectDatabaseTest, FileHeldByAnotherConnectionIsLocked) {
  const QString file = path();
  createProjectDatabase(file);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
  // In rollback-journal mode an exclusive transaction shuts out readers too, so the open fails
  // even if it has only got as far as reading.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto error = thrownBy<ProjectDatabaseLockedException>([&] { m_service.open(file); });
  // The lock is released before the first ASSERT on the result, because a failing ASSERT returns
  // at once and would leave the connection open and the file locked.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(error);
  const auto cause = causeOf<sql::SqliteException>(*error);
  ASSERT_TRUE(cause);
  EXPECT_EQ(cause->resultCode(), SQLITE_BUSY);
  // Compares just the beginning, up to the cause; the rest holds SQLite's own message.
  EXPECT_TRUE(error->toString().startsWith(QStringLiteral("ProjectDatabaseLockedException: database at ") + file +
                                           QStringLiteral(" is locked by another writer (SqliteException: ")));

  // Once the other writer is gone the same file opens.
  EXPECT_TRUE(m_service.open(file)->isOpen());
}

// The stored version is already 62, so no migration runs and plugin_settings stays gone. The steps
// that follow on every open still do their part: the missing index returns and the value `x`
// becomes 62 again. Indexes are matched by name alone, so idx_assets_type keeps its wrong column.
TEST_F(ProjectDatabaseTest, CurrentFileIsNotMigratedButGetsItsIndexesAndVersionRow) {
  const QString file = path();
  createProjectDatabase(file);
  // A table gone (only a migration would bring it back), an index gone, an
  // index of the same name on other columns, a stale version row.
  sqliteShell(file,
              QStringLiteral("DROP TABLE plugin_settings; DROP INDEX idx_assets_name; DROP INDEX idx_assets_type; "
                             "CREATE INDEX idx_assets_type ON assets (name); "
                             "UPDATE project_metadata SET value = 'x'"));

  auto database = m_service.open(file);
  database->close();
  // The quotes tell who made which index: the quoted statement comes from the program, the bare
  // one is what the shell was given above.
  EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'plugin_settings'; "
                                             "SELECT sql FROM sqlite_master WHERE name IN ('idx_assets_name', "
                                             "'idx_assets_type') ORDER BY name; SELECT * FROM project_metadata; "
                                             "PRAGMA user_version")),
            QStringLiteral("0\n"
                           "CREATE INDEX \"idx_assets_name\" ON \"assets\" (\"name\")\n"
                           "CREATE INDEX idx_assets_type ON assets (name)\n"
                           "schemaVersion|62\n"
                           "62\n"));
}

// Imitates an older file by dropping the four indexes from a new one and adding rows. The version
// stays at 62, so the indexes have to come back without a migration.
TEST_F(ProjectDatabaseTest, FileMadeBeforeTheProjectIndexesOfTheKindTablesGainsThemOnOpenWithItsRows) {
  const QString file = path();
  createProjectDatabase(file);
  const char* const tables[] = {"characters", "wardrobes", "weapons", "environments"};
  QString before;
  // Collects a single script for all four tables, so that one shell call prepares the file.
  for (const char* table : tables) {
    const QString name = QLatin1String(table);
    before += QStringLiteral("DROP INDEX idx_%1_project_id; ").arg(name);
    // characters needs its own statement because its name column is display_name. It gets one row
    // in p1 and one in p2, while the other tables get two in p1 and one in p2; the counts expected
    // after the open rest on these numbers.
    before += name == QLatin1String("characters")
                  ? QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES "
                                   "('c1', 'p1', 'Ada'), ('c2', 'p2', 'Bo'); ")
                  : QStringLiteral("INSERT INTO %1 (asset_id, project_id, name) VALUES ('%1-1', 'p1', 'A'), "
                                   "('%1-2', 'p1', 'B'), ('%1-3', 'p2', 'C'); ")
                        .arg(name);
  }
  sqliteShell(file, before);

  m_service.open(file)->close();
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    const QString name = QLatin1String(table);
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idx_%1_project_id'").arg(name)),
              QStringLiteral("CREATE INDEX \"idx_%1_project_id\" ON \"%1\" (\"project_id\")\n").arg(name));
    // Grouping by project shows that the open kept the rows: p1|1 and p2|1 for characters, p1|2
    // and p2|1 for the others.
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT project_id, count(*) FROM %1 GROUP BY project_id").arg(name)),
              name == QLatin1String("characters") ? QStringLiteral("p1|1\np2|1\n") : QStringLiteral("p1|2\np2|1\n"));
    // The query plan shows more than that the index exists: SQLite counts a project's rows from
    // the index alone, without reading the table.
    EXPECT_TRUE(sqliteShell(file, QStringLiteral("EXPLAIN QUERY PLAN SELECT count(*) FROM %1 WHERE project_id = 'p1'")
                                      .arg(name))
                    .contains(QStringLiteral("USING COVERING INDEX idx_%1_project_id").arg(name)));
  }
}

// The database is not initialized here, so the accessors and allTables() have to work before there
// is a connection or a file.
TEST_F(ProjectDatabaseTest, AccessorsFollowTheRegistryAndStayTheSameObjects) {
  const QString file = path();
  ProjectDatabase database(file);
  EXPECT_EQ(&database.projectMetadata(), &database.projectMetadata());
  EXPECT_STREQ(database.projectMetadata().tableSpec().sqlName, "project_metadata");
  EXPECT_STREQ(database.aiPromptHistory().tableSpec().sqlName, "ai_prompt_history");
  // `references` is an SQL keyword. The spec holds the bare name, so the quoting belongs to the
  // code that builds statements.
  EXPECT_STREQ(database.references().tableSpec().sqlName, "references");

  const std::vector<sql::BoundTableBase*> tables = database.allTables();
  // Must be an ASSERT: the loop uses one index for both lists and would run past the shorter one
  // if they differed.
  ASSERT_EQ(tables.size(), db::registeredTables().size());
  ASSERT_EQ(tables.size(), 166u);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Compares addresses and not names, so a bound table has to refer to the registry's own entry
    // at the same position.
    EXPECT_EQ(&tables[i]->tableSpec(), db::registeredTables()[i]);
    EXPECT_EQ(&tables[i]->database(), &database);
  }
  EXPECT_EQ(database.allTables(), tables);
  EXPECT_EQ(tables.front(), &database.projectMetadata());
  // Building the accessors touched nothing on disk.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
}

// Subscribes after the open, so nothing written while opening counts.
TEST_F(ProjectDatabaseTest, MetadataKeepsTheLastWriteAndPlainStatementsNotifyNobody) {
  auto database = openProjectDatabase(path());
  std::vector<QString> notified;
  const auto subscription = database->watchTables({QStringLiteral("project_metadata")}, [&](const auto& tables) {
    notified.insert(notified.end(), tables.begin(), tables.end());
  });

  // A repeated initialize() on an open database must be possible and must leave the subscribers
  // silent.
  database->initialize();
  EXPECT_TRUE(notified.empty());

  const QString key = QStringLiteral("mutationSequence");
  // The two writes share a key, so the second replaces the value of the first. That makes one row
  // but two announcements, one per write.
  database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(key, QStringLiteral("1")));
  database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(key, QStringLiteral("2")));
  EXPECT_EQ(notified.size(), 2u);
  // Sorted by key so that the positions are fixed: mutationSequence comes before schemaVersion.
  const auto rows = database->projectMetadata().select({.orderBy = {db::ProjectMetadataTable::key.asc()}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], db::ProjectMetadataData(QStringLiteral("mutationSequence"), QStringLiteral("2")));
  EXPECT_EQ(rows[1], db::ProjectMetadataData(QStringLiteral("schemaVersion"), QStringLiteral("62")));
}

TEST_F(ProjectDatabaseTest, QuickCheckTellsASoundFileFromADamagedOne) {
  const QString file = path();
  createProjectDatabase(file);
  // The returned database is a temporary that ends with this statement, before the file is
  // overwritten.
  EXPECT_TRUE(openProjectDatabase(file)->quickCheck());

  // Garbage over a few pages in the middle of the file: either the schema
  // cannot be read or the check lists problems.
  QFile damaged(file);
  ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
  // Makes sure the damage falls inside the file. Writing starts at 8 * 4096 = 32768 and covers
  // 16384 bytes, ending at 49152, below the 65536 asked for here. The start of the file stays
  // whole, so it still passes for a database.
  ASSERT_GT(damaged.size(), 16 * 4096);
  ASSERT_TRUE(damaged.seek(8 * 4096));
  damaged.write(QByteArray(4 * 4096, '\xa5'));
  damaged.close();
  ProjectDatabase database(file);
  // The check is called on a database that was not initialized, and it must report the damage as
  // false and not by throwing.
  EXPECT_FALSE(database.quickCheck());
}

// Follows one committed row from the log into the main file, first while the database is open and
// then after it has closed.
TEST_F(ProjectDatabaseTest, CheckpointFoldsTheLogOfAFileSetToWriteAheadLogging) {
  const QString file = path();
  createProjectDatabase(file);
  // Write-ahead logging is stored in the file, so the setting outlives this shell call and applies
  // to the open below.
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal\n"));

  auto database = openProjectDatabase(file);
  database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'hero')"));
  // Without a filled log the checkpoints would have nothing to fold, and the test would pass
  // without proving anything.
  ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
  // Each checkpoint is waited for before the next step, so the copy below cannot be taken while
  // one is still running.
  blockingWait(database->checkpointWal(ProjectDatabase::Checkpoint::Full));
  blockingWait(database->checkpointWal(ProjectDatabase::Checkpoint::Truncate));
  // The file alone holds the commit; the log is only begun again.
  const QString alone = file + QStringLiteral(".alone");
  // The copy has a new name and no log beside it, so the row `hero` can only come from the main
  // file.
  ASSERT_TRUE(QFile::copy(file, alone));
  EXPECT_EQ(sqliteShell(alone, QStringLiteral("SELECT name FROM tags")), QStringLiteral("hero\n"));
  database->close();
  EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT name FROM tags")), QStringLiteral("hero\n"));

  // Closed, the file stands alone again, back in rollback-journal mode.
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
  // The shell opens the file afresh, so the answer is the mode stored in it; `delete` is the
  // rollback-journal mode.
  EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete\n"));
}

}  // namespace
}  // namespace zelk
