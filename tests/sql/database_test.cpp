// The connection: lazy open with migrations, closing, bound values,
// savepoint transactions and the table-update watchers.
#include "core/errors.h"
#include "database/project/tables/assets.h"
#include "database/sql/database.h"
#include "support/platform_error_capture.h"
#include "support/sqlite_shell.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using db::AssetsCompanion;
using db::AssetsTable;
using sql::Database;

// Exercises the database wrapper on real SQLite files in temporary folders, from the first open to
// transactions held across waits. Most tests write small asset rows that differ only in their id,
// then compare the ids left in the table, so a lost or surviving write shows by name. Where the
// stored state itself matters, a separate SQLite shell reads the file, independent of the
// connection under test. Watcher tests collect the reported table names in a local list and
// compare it after each group of writes.
AssetsCompanion asset(const QString& id) {
  const DateTime at = DateTime::utcFromFields(2025, 3, 1, 12);
  return AssetsCompanion::insert(id, QStringLiteral("p1"), QStringLiteral("Name ") + id, QStringLiteral("prop"), at, at);
}

// Sorted by id, so expected lists do not depend on the order of the inserts.
std::vector<QString> assetIds(Database& database) {
  std::vector<QString> ids;
  for (const db::Asset& row : database.select<AssetsTable>({.orderBy = {AssetsTable::id.asc()}})) ids.push_back(row.id());
  return ids;
}

sql::MigrationStrategy createAssets() {
  return {.onCreate = [](Database& database) { database.createTable(AssetsTable::tableSpec()); }};
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder. The
// folder outlives the databases declared in a test body.
class DatabaseTest : public ::testing::Test {
 protected:
  QString pathOf(const QString& relative) const { return m_folder.path() + QLatin1Char('/') + relative; }
  QTemporaryDir m_folder;
};

TEST_F(DatabaseTest, OpensOnTheFirstStatementAndMigratesByStoredVersion) {
  const QString path = pathOf(QStringLiteral("package/database/project.db"));
  std::vector<QString> calls;
  // Builds a new strategy for each of the three databases below, all recording into the same list,
  // so the list shows what ran over the file's whole life.
  const auto strategy = [&calls] {
    return sql::MigrationStrategy{
        .onCreate =
            [&calls](Database& database) {
              calls.push_back(QStringLiteral("create"));
              database.createTable(AssetsTable::tableSpec());
            },
        .onUpgrade = [&calls](Database&, int from, int to) { calls.push_back(QStringLiteral("upgrade %1 to %2").arg(from).arg(to)); }};
  };
  {
    Database database(path, 3, strategy());
    // Constructing the object must not touch the disk: even the parent folders appear only with
    // the first statement.
    EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("package"))));
    EXPECT_FALSE(database.isOpen());
    EXPECT_EQ(database.select<AssetsTable>().size(), 0u);
    EXPECT_TRUE(database.isOpen());
  }
  EXPECT_EQ(testing::sqliteShell(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("3\n"));
  {
    Database sameVersion(path, 3, strategy());
    sameVersion.open();
  }
  {
    Database newer(path, 5, strategy());
    newer.open();
  }
  // Three opens leave two entries: version 3 on a new file creates, version 3 again runs nothing,
  // and version 5 upgrades from the stored 3 without creating again.
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("create"), QStringLiteral("upgrade 3 to 5")}));
  EXPECT_EQ(testing::sqliteShell(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("5\n"));
}

TEST_F(DatabaseTest, AFailedMigrationKeepsTheStoredVersionAndTheNextStatementTriesAgain) {
  const QString path = pathOf(QStringLiteral("project.db"));
  int attempts = 0;
  Database database(path, 2, {.onCreate = [&attempts](Database& db) {
                                db.createTable(AssetsTable::tableSpec());
                                // The first attempt fails after its table has been created, so the
                                // migration breaks off midway; the second attempt skips this
                                // statement and completes.
                                if (++attempts == 1) db.execute(QStringLiteral("SELECT * FROM missing_table"));
                              }});
  EXPECT_THROW(database.open(), sql::SqliteException);
  EXPECT_FALSE(database.isOpen());
  // SQLite reports 0 for a file whose user_version was never set, so the failed run left no
  // version behind.
  EXPECT_EQ(testing::sqliteShell(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("0\n"));
  // No explicit open is needed: the insert itself runs the migration again, and the version
  // becomes 2.
  database.insert(asset(QStringLiteral("a1")));
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(testing::sqliteShell(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("2\n"));
}

TEST_F(DatabaseTest, ClosedDatabaseRefusesStatementsAndIsNeverReopened) {
  Database database(pathOf(QStringLiteral("project.db")), 1, createAssets());
  database.insert(asset(QStringLiteral("a1")));
  database.close();
  // Closing twice is allowed and has no further effect.
  database.close();
  EXPECT_TRUE(database.isClosed());
  // Closed differs from not yet opened: an unopened database opens on its first statement, while a
  // closed one refuses both statements and an explicit open.
  EXPECT_THROW(database.select<AssetsTable>(), StateError);
  EXPECT_THROW(database.open(), StateError);
}

TEST_F(DatabaseTest, FileThatIsNoDatabaseFailsWithSqliteResultCode) {
  const QString path = pathOf(QStringLiteral("project.db"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  // Closing flushes Qt's write buffer, so SQLite finds all 4096 bytes on disk.
  file.close();
  Database database(path, 62, createAssets());
  try {
    database.open();
    // Without this line the test would pass when nothing is thrown.
    FAIL() << "opened a file that is no database";
  } catch (const sql::SqliteException& error) {
    // 26 is SQLITE_NOTADB, SQLite's code for a file that does not have the database format.
    EXPECT_EQ(error.resultCode(), 26);
  }
}

TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced) {
  Database database(pathOf(QStringLiteral("project.db")), 1, createAssets());
  // Pasted into a quoted SQL literal, this text would end the literal and drop the table; as a
  // bound value it is stored and read back unchanged.
  const QString hostile = QStringLiteral("x'); DROP TABLE \"assets\"; --");
  database.insert(asset(hostile));
  database.execute(QStringLiteral("UPDATE assets SET name = ? WHERE id = ?"), {hostile, hostile});
  const auto rows = database.query(QStringLiteral("SELECT id, name FROM assets"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"].text(), hostile);
  EXPECT_EQ(rows[0]["name"].text(), hostile);

  // One placeholder with no value is refused rather than bound as null.
  EXPECT_THROW(database.execute(QStringLiteral("UPDATE assets SET name = ?"), {}), ArgumentError);
  // A call takes a single statement. The row counted next shows that the leading DELETE did not
  // run either.
  EXPECT_THROW(database.execute(QStringLiteral("DELETE FROM assets; DROP TABLE assets")), ArgumentError);
  EXPECT_EQ(database.select<AssetsTable>().size(), 1u);
}

TEST_F(DatabaseTest, NestedTransactionRollsBackWhileTheOuterOneCommits) {
  const QString path = pathOf(QStringLiteral("project.db"));
  Database database(path, 1, createAssets());
  database.transaction([&] {
    database.insert(asset(QStringLiteral("a1")));
    // The inner scope rolls back and passes the exception on. It is caught here, inside the outer
    // scope, which therefore carries on and commits a1 and a3 without a2.
    EXPECT_THROW(database.transaction([&] {
      database.insert(asset(QStringLiteral("a2")));
      EXPECT_EQ(database.transactionDepth(), 2);
      throw std::runtime_error("inner step failed");
    }),
                 std::runtime_error);
    database.insert(asset(QStringLiteral("a3")));
  });
  EXPECT_EQ(database.transactionDepth(), 0);
  EXPECT_EQ(assetIds(database), (std::vector<QString>{QStringLiteral("a1"), QStringLiteral("a3")}));
  EXPECT_EQ(testing::sqliteShell(path, QStringLiteral("SELECT id FROM assets ORDER BY id")), QStringLiteral("a1\na3\n"));
}

TEST_F(DatabaseTest, FailureInsideTheOuterTransactionUndoesEveryEarlierWrite) {
  Database database(pathOf(QStringLiteral("project.db")), 1, createAssets());
  database.insert(asset(QStringLiteral("a0")));
  EXPECT_THROW(database.transaction([&] {
    database.insert(asset(QStringLiteral("a1")));
    // This inner scope ends normally, but its row is only as lasting as the outer transaction:
    // when the next insert throws, a2 goes together with a1. Only a0, written before the
    // transaction, remains.
    database.transaction([&] { database.insert(asset(QStringLiteral("a2"))); });
    database.insert(AssetsCompanion{.id = QStringLiteral("broken")});  // integrity failure
  }),
               sql::InvalidDataException);
  EXPECT_EQ(assetIds(database), std::vector<QString>{QStringLiteral("a0")});
}

TEST_F(DatabaseTest, ScopesEndInReverseOrderOnly) {
  Database database(pathOf(QStringLiteral("project.db")), 1, createAssets());
  {
    sql::Transaction outer(database);
    database.insert(asset(QStringLiteral("a1")));
    {
      sql::Transaction inner(database);
      database.insert(asset(QStringLiteral("a2")));
      // The outer scope cannot commit while the inner one is open. The refused call leaves it
      // active, so the commit after the block still works and keeps a1.
      EXPECT_THROW(outer.commit(), StateError);
      EXPECT_TRUE(outer.isActive());
      // Leaving the block without commit rolls the savepoint back.
    }
    outer.commit();
  }
  EXPECT_EQ(assetIds(database), std::vector<QString>{QStringLiteral("a1")});
}

TEST_F(DatabaseTest, WatchersHearTableOperationsButNotPlainStatements) {
  Database database(pathOf(QStringLiteral("project.db")), 1, createAssets());
  std::vector<std::vector<QString>> heard;
  const sql::TableSubscription subscription =
      database.watchTables({QStringLiteral("assets")}, [&heard](const std::vector<QString>& tables) { heard.push_back(tables); });
  int otherTableCalls = 0;
  const sql::TableSubscription other =
      database.watchTables({QStringLiteral("story_scenes")}, [&otherTableCalls](const auto&) { ++otherTableCalls; });

  database.insert(asset(QStringLiteral("a1")));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::vector<QString>{QStringLiteral("assets")});

  // Raw SQL changes the table without telling the watchers, so code that writes this way cannot
  // rely on them to refresh. The count stays at 1 after both statements.
  database.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                  "VALUES ('raw', 'p1', 'Raw', 'prop', 0, 0)"));
  database.execute(QStringLiteral("UPDATE assets SET favorite = 1"));
  EXPECT_EQ(heard.size(), 1u);

  // The typed update, upsert and delete each change one row and each notify once, taking the count
  // from 1 to 4. The upsert meets the existing a1, so its update path is covered as well.
  database.update(AssetsCompanion{.favorite = false}, AssetsTable::id.equals(QStringLiteral("a1")));
  database.insertOnConflictUpdate(asset(QStringLiteral("a1")));
  database.deleteWhere<AssetsTable>(AssetsTable::id.equals(QStringLiteral("raw")));
  EXPECT_EQ(heard.size(), 4u);
  // A write that changes no row is no change.
  database.update(AssetsCompanion{.favorite = true}, AssetsTable::id.equals(QStringLiteral("none")));
  database.deleteWhere<AssetsTable>(AssetsTable::id.equals(QStringLiteral("none")));
  EXPECT_EQ(heard.size(), 4u);
  EXPECT_EQ(otherTableCalls, 0);
}

TEST_F(DatabaseTest, TransactionsNotifyOnceAfterTheOutermostCommit) {
  // The shared strategy creates only the assets table; this test also needs the tags table, to
  // tell the two names apart in a notification.
  Database database(pathOf(QStringLiteral("project.db")), 1, {.onCreate = [](Database& db) {
                                                                db.createTable(AssetsTable::tableSpec());
                                                                db.createTable(db::AssetTagsTable::tableSpec());
                                                              }});
  std::vector<std::vector<QString>> heard;
  sql::TableSubscription subscription = database.watchTables(
      {QStringLiteral("assets"), QStringLiteral("asset_tags")},
      [&heard](const std::vector<QString>& tables) { heard.push_back(tables); });
  // The first slot is left without a value, the other two carry a1 and hero. The same row is
  // inserted three times below; the first two inserts are rolled back, so the last one meets no
  // earlier copy.
  const sql::BundleRef tag(db::AssetTagsTable::tableSpec(),
                           {sql::Slot{}, sql::Slot{true, QStringLiteral("a1")}, sql::Slot{true, QStringLiteral("hero")}});

  database.transaction([&] {
    database.insert(asset(QStringLiteral("a1")));
    database.insert(asset(QStringLiteral("a2")));
    try {
      database.transaction([&] {
        database.insert(tag);
        throw std::runtime_error("undo the tag");
      });
    } catch (const std::runtime_error&) {
    }
    // The inner scope has already ended here, yet nothing is reported until the outermost one
    // commits.
    EXPECT_TRUE(heard.empty());
  });
  // Two inserts into one table merge into one call naming it once. The tags table is missing
  // because its only write was undone with the inner scope.
  EXPECT_EQ(heard, (std::vector<std::vector<QString>>{{QStringLiteral("assets")}}));

  heard.clear();
  EXPECT_THROW(database.transaction([&] {
    database.insert(tag);
    throw std::runtime_error("roll back");
  }),
               std::runtime_error);
  EXPECT_TRUE(heard.empty());

  // The insert after the cancellation does change the table, so silence can only come from the
  // ended subscription.
  subscription.cancel();
  database.insert(tag);
  EXPECT_TRUE(heard.empty());
}

// Watchers run once the change is in the file: a watcher's failure is the
// watcher's own, reported to diagnostics, and changes nothing for the writer
// or the watchers after it.
TEST_F(DatabaseTest, AFailingWatcherIsReportedWithoutFailingTheWriteOrTheOtherWatchers) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
    // Each round needs its own file, because both insert the id a1 and the fixture's folder lasts
    // for the whole test.
    QTemporaryDir folder;
    Database database(folder.filePath(QStringLiteral("project.db")), 1, createAssets());
    // Registered before the counting watcher, so an exception that ended the notification early
    // would leave the count at 0.
    const sql::TableSubscription failing = database.watchTables(
        {QStringLiteral("assets")}, [](const auto&) { throw StateError(QStringLiteral("watcher failed")); });
    int heard = 0;
    const sql::TableSubscription later =
        database.watchTables({QStringLiteral("assets")}, [&heard](const auto&) { ++heard; });
    testing::PlatformErrorCapture reported;

    if (inTransaction) {
      database.transaction([&] { database.insert(asset(QStringLiteral("a1"))); });
    } else {
      database.insert(asset(QStringLiteral("a1")));
    }
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(reported.texts(), QStringList{"StateError: watcher failed"});
    // The watcher's exception must not leave a transaction scope open behind the write.
    EXPECT_EQ(database.transactionDepth(), 0);
    EXPECT_EQ(assetIds(database), std::vector<QString>{QStringLiteral("a1")});
  }
}

// A transaction held across waits (the command bus's) owns only what its
// owner does while inside it. What other code writes while the owner waits
// was reported to its callers as done, so it stays, whatever the held
// transaction's end; a scope that other code rolls back itself stays undone.
TEST_F(DatabaseTest, WritesOfOthersWhileAHeldTransactionWaitsOutliveIt) {
  // Both endings run the same writes, so the two expected lists differ only by what the owner did.
  for (const bool commits : {false, true}) {
    SCOPED_TRACE(commits ? "the held transaction commits" : "the held transaction rolls back");
    QTemporaryDir folder;
    Database database(folder.filePath(QStringLiteral("project.db")), 1, createAssets());
    database.insert(asset(QStringLiteral("old")));
    std::vector<std::vector<QString>> heard;
    const sql::TableSubscription subscription =
        database.watchTables({QStringLiteral("assets")}, [&heard](const auto& tables) { heard.push_back(tables); });
    {
      sql::Transaction held(database, sql::Transaction::Kind::HeldAcrossWaits);
      {
        // While this entry object lives, writes belong to the held transaction; once its block
        // ends, writes count as those of other code, although the transaction is still open.
        const sql::HeldTransactionEntry inside = database.enterHeldTransaction();
        database.insert(asset(QStringLiteral("owner-1")));
        // A scope of the owner's own nests as usual.
        database.transaction([&] { database.insert(asset(QStringLiteral("owner-2"))); });
      }
      // The owner waits; others write, alone or in scopes of their own.
      database.insert(asset(QStringLiteral("other")));
      // Changes a row that existed before the transaction. The favorite count at the end shows
      // that this update, too, survives both endings.
      database.update(AssetsCompanion{.favorite = true}, AssetsTable::id.equals(QStringLiteral("old")));
      database.transaction([&] {
        database.insert(asset(QStringLiteral("pair-1")));
        database.insert(asset(QStringLiteral("pair-2")));
      });
      // A scope the other writer abandons is undone on its own: given-up appears in neither
      // expected list.
      EXPECT_THROW(database.transaction([&] {
        database.insert(asset(QStringLiteral("given-up")));
        throw std::runtime_error("the other writer gives up");
      }),
                   std::runtime_error);
      {
        // The owner deletes a row that other code wrote in the meantime. A commit keeps the
        // deletion; a rollback takes back only the deletion, so the row returns.
        const sql::HeldTransactionEntry inside = database.enterHeldTransaction();
        database.deleteWhere<AssetsTable>(AssetsTable::id.equals(QStringLiteral("other")));
      }
      EXPECT_TRUE(heard.empty());
      // Without the commit, leaving the block rolls the held transaction back.
      if (commits) held.commit();
    }
    const std::vector<QString> owners{QStringLiteral("old"), QStringLiteral("owner-1"), QStringLiteral("owner-2"),
                                      QStringLiteral("pair-1"), QStringLiteral("pair-2")};
    const std::vector<QString> othersOnly{QStringLiteral("old"), QStringLiteral("other"), QStringLiteral("pair-1"),
                                          QStringLiteral("pair-2")};
    // After a commit, the owner's two rows are there and other is deleted. After a rollback, the
    // owner's rows are gone and other is back; old and the pair stay either way.
    EXPECT_EQ(assetIds(database), commits ? owners : othersOnly);
    EXPECT_EQ(database.select<AssetsTable>({.where = AssetsTable::favorite.equals(true)}).size(), 1u);
    // Watchers hear one merged notification in both rounds, even after the rollback, since the
    // other writers' changes remain.
    EXPECT_EQ(heard, (std::vector<std::vector<QString>>{{QStringLiteral("assets")}}));
    EXPECT_EQ(database.transactionDepth(), 0);
  }
}

}  // namespace
}  // namespace zelk
