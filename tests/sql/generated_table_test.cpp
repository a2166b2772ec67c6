// Generated tables through the layer: the stored schema, the edge cases of
// the table pattern, the text and JSON forms, and every write operation.
#include "database/project/tables/assets.h"
#include "database/project/tables/project_metadata.h"
#include "database/sql/database.h"
#include "database/sql/row_json.h"
#include "sql_fixtures/keywords.h"
#include "sql_fixtures/loose_notes.h"
#include "sql_fixtures/scene_links.h"
#include "support/sqlite_shell.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace zelk {
namespace {

using db::Asset;
using db::AssetsCompanion;
using db::AssetsTable;
using db::AssetTagsTable;
using sql::Database;
using sql::Slot;
using sql_fixtures::ReferencesCompanion;
using sql_fixtures::ReferencesTable;

// The 750 milliseconds are deliberate: dates are stored as whole seconds, so a value read back
// from the file differs from this one by the lost fraction. Bundles that were not stored still
// print the .750.
const DateTime kCreated = DateTime::utcFromFields(2025, 3, 1, 10, 0, 0, 750);
constexpr std::int64_t kCreatedSeconds = 1740823200;  // 2025-03-01T10:00:00Z

// Fills the arguments that AssetsCompanion::insert demands and leaves description, version,
// favorite, thumbnailPath and lastOpenedAt absent, so a test sees defaults and NULLs unless it
// sets those fields on the returned bundle. Both timestamps are equal.
AssetsCompanion requiredOnly(const QString& id) {
  return AssetsCompanion::insert(id, QStringLiteral("p1"), QStringLiteral("Lantern"), QStringLiteral("prop"), kCreated,
                                 kCreated);
}

// Slots of an assets bundle by field; absent where not given.
sql::BundleRef assetsBundle(std::initializer_list<std::pair<const char*, sql::FieldValue>> values) {
  const sql::TableSpec& table = AssetsTable::tableSpec();
  // One slot more than there are columns, because a bundle ends with a rowid slot. For the 11
  // columns of assets that makes 12, and the last one stays absent here.
  std::vector<Slot> slots(table.columnCount + 1);
  for (const auto& [field, value] : values) {
    for (std::size_t i = 0; i < table.columnCount; ++i) {
      // Matches the field name, such as projectId, and not the column name project_id. A name that
      // matches nothing sets no slot, so a misspelled field would show up as an absent value.
      if (qstrcmp(table.columnData[i].field, field) == 0) slots[i] = Slot{true, value};
    }
  }
  return sql::BundleRef(table, std::move(slots));
}

// Gives each test its own temporary folder and hands out databases in it. freshDatabase has to run
// before shell, since it sets the path that shell reads, and after a second call shell sees the
// newer file. GoogleTest builds a new fixture object for each test, so the numbering starts again
// at db1.
class GeneratedTableTest : public ::testing::Test {
 protected:
  // A new database file with every table these tests use.
  std::unique_ptr<Database> freshDatabase() {
    // The counter is raised before it is used, giving db1.sqlite, db2.sqlite and so on. A test
    // that asks for several databases therefore gets an empty file each time and can reuse the
    // same ids.
    m_path = m_folder.path() + QStringLiteral("/db%1.sqlite").arg(++m_count);
    return std::make_unique<Database>(m_path, 1, sql::MigrationStrategy{.onCreate = [](Database& database) {
      for (const sql::TableSpec* table :
           {&AssetsTable::tableSpec(), &AssetTagsTable::tableSpec(), &db::ProjectMetadataTable::tableSpec(),
            &ReferencesTable::tableSpec(), &sql_fixtures::SceneLinksTable::tableSpec(),
            &sql_fixtures::LooseNotesTable::tableSpec()}) {
        database.createTable(*table);
      }
    }});
  }
  // Looks at the file from outside the layer, so an expectation on its output checks what is
  // really stored and not what the layer makes of it. Columns come separated by a vertical bar and
  // each row ends with a newline, which the expected strings must include.
  QString shell(const QString& sql) const { return testing::sqliteShell(m_path, sql); }

  // Removes the folder with its files when the fixture goes away. The databases are locals of the
  // test bodies, so they are destroyed before that.
  QTemporaryDir m_folder;
  QString m_path;
  int m_count = 0;
};

// Compares the whole CREATE TABLE text, so a change in column order, quoting, defaults or
// constraints shows up here even if every read and write still works.
TEST_F(GeneratedTableTest, TablesAreStoredExactlyAsDeclared) {
  auto database = freshDatabase();
  database->open();
  // Booleans are INTEGER columns with a CHECK for 0 and 1, and dates are plain INTEGER. The
  // primary key is a clause of its own at the end, unlike in asset_tags.
  const QString assets = QStringLiteral(
      "CREATE TABLE \"assets\" (\"id\" TEXT NOT NULL, \"project_id\" TEXT NOT NULL, \"name\" TEXT NOT NULL, "
      "\"description\" TEXT NOT NULL DEFAULT '', \"type\" TEXT NOT NULL, \"version\" TEXT NOT NULL DEFAULT '1.0.0', "
      "\"thumbnail_path\" TEXT NULL, \"favorite\" INTEGER NOT NULL DEFAULT 0 CHECK (\"favorite\" IN (0, 1)), "
      "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"last_opened_at\" INTEGER NULL, "
      "PRIMARY KEY (\"id\"))");
  // SQLite accepts AUTOINCREMENT only directly behind INTEGER PRIMARY KEY in the column's
  // definition, so this table has no separate key clause at the end.
  const QString assetTags = QStringLiteral(
      "CREATE TABLE \"asset_tags\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, \"asset_id\" TEXT NOT NULL, "
      "\"tag\" TEXT NOT NULL)");
  // The table and several columns are named after SQL keywords, which work because each name is
  // quoted. The quote in the text default is doubled as SQL requires, and the computed default
  // stands in parentheses with a CAST, because strftime returns text.
  const QString references = QStringLiteral(
      "CREATE TABLE \"references\" (\"id\" TEXT NOT NULL, \"key\" TEXT NOT NULL, \"operator\" TEXT NOT NULL, "
      "\"action\" TEXT NULL, \"primary\" INTEGER NOT NULL DEFAULT 0 CHECK (\"primary\" IN (0, 1)), "
      "\"weight_kg\" REAL NOT NULL DEFAULT 1.5, \"priority\" INTEGER NOT NULL DEFAULT -1, "
      "\"quote\" TEXT NOT NULL DEFAULT 'it''s', "
      "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
      "\"archived\" INTEGER NOT NULL DEFAULT 0 CHECK (\"archived\" IN (0, 1)), "
      "PRIMARY KEY (\"id\"), UNIQUE (\"key\", \"operator\"))");
  // The index that SQLite makes for a key has a name of its own, so the name matches just the
  // table's row. If the table were not there, there would be no row 0 to read.
  const auto stored = [&](const char* table) {
    return database->query(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table})
        .at(0)["sql"]
        .text();
  };
  EXPECT_EQ(stored("assets"), assets);
  EXPECT_EQ(stored("asset_tags"), assetTags);
  EXPECT_EQ(stored("references"), references);
  // The same text seen from outside the layer. Ordering by rowid gives the order of creation, in
  // which freshDatabase makes assets before asset_tags.
  EXPECT_EQ(shell(QStringLiteral("SELECT sql FROM sqlite_master WHERE name IN ('assets', 'asset_tags') ORDER BY rowid")),
            assets + QLatin1Char('\n') + assetTags + QLatin1Char('\n'));
}

// One named check that runs against a database of its own. The shell is passed in as a function
// because the lambdas in the list capture nothing and so cannot reach the fixture.
struct EdgeCase {
  const char* name;
  std::function<void(Database&, const std::function<QString(const QString&)>& shell)> check;
};

TEST_F(GeneratedTableTest, EdgeCasesOfTheTablePattern) {
  const EdgeCase cases[] = {
      {"an insert with only the required values stores every default and NULL",
       [](Database& database, const auto& shell) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         // quote() is needed to tell an empty text from NULL: it gives '' for the one and NULL for
         // the other, while the shell would print both as nothing.
         EXPECT_EQ(shell(QStringLiteral("SELECT quote(description), version, favorite, quote(thumbnail_path), "
                                        "quote(last_opened_at) FROM assets")),
                   QStringLiteral("''|1.0.0|0|NULL|NULL\n"));
         const Asset row = database.select<AssetsTable>().at(0);
         // Qt treats a null QString and an empty one as equal, so this checks that the text is
         // empty and not which of the two it is.
         EXPECT_EQ(row.description(), QString());
         EXPECT_FALSE(row.favorite());
         EXPECT_EQ(row.thumbnailPath(), std::nullopt);
         EXPECT_EQ(row.lastOpenedAt(), std::nullopt);
       }},
      {"a date-time is stored as whole seconds and reads back local with zero milliseconds",
       [](Database& database, const auto& shell) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         EXPECT_EQ(shell(QStringLiteral("SELECT created_at FROM assets")), QString::number(kCreatedSeconds) + "\n");
         const Asset row = database.select<AssetsTable>().at(0);
         EXPECT_EQ(row.createdAt(), DateTime::fromSecondsSinceEpoch(kCreatedSeconds, false));
         // The file holds seconds but JSON carries milliseconds, so the stored 1740823200 becomes
         // 1740823200000. The 750 milliseconds are gone by then and do not come back.
         EXPECT_EQ(sql::toJson(row)["createdAt"].get<std::int64_t>(), kCreatedSeconds * 1000);
         // There is no Z at the end, unlike the text of a UTC value in the invalid bundle case
         // below. kCreated is 10:00 in UTC, so a local text of 10:00 needs a process whose time
         // zone has no offset on that day.
         EXPECT_TRUE(row.toString().contains(QStringLiteral("createdAt: 2025-03-01 10:00:00.000,")));
       }},
      {"a date-time before 1970 drops its fraction toward zero",
       [](Database& database, const auto& shell) {
         // 1.5 seconds before the epoch tells the two ways of rounding apart: toward zero gives
         // -1, while rounding down would give -2. JSON then multiplies the stored -1 and gives
         // -1000.
         const DateTime before = DateTime::fromMillisecondsSinceEpoch(-1500, true);
         database.insert(AssetsCompanion::insert(QStringLiteral("a1"), QStringLiteral("p1"), QStringLiteral("Old"),
                                                 QStringLiteral("prop"), before, before));
         EXPECT_EQ(shell(QStringLiteral("SELECT created_at FROM assets")), QStringLiteral("-1\n"));
         EXPECT_EQ(sql::toJson(database.select<AssetsTable>().at(0))["createdAt"], -1000);
       }},
      {"favorite 1 reads true and 0 false, and JSON gives booleans",
       [](Database& database, const auto&) {
         AssetsCompanion favorite = requiredOnly(QStringLiteral("a1"));
         favorite.favorite = true;
         database.insert(favorite);
         database.insert(requiredOnly(QStringLiteral("a2")));
         // Without an order SQL promises no sequence of rows, and the checks below rely on a1
         // being row 0 and a2 row 1.
         const auto rows = database.select<AssetsTable>({.orderBy = {AssetsTable::id.asc()}});
         EXPECT_TRUE(rows[0].favorite());
         EXPECT_FALSE(rows[1].favorite());
         EXPECT_EQ(sql::toJson(rows[0])["favorite"], Json(true));
         EXPECT_EQ(sql::toJson(rows[1])["favorite"], Json(false));
       }},
      {"a missing required value or a NULL fails before any SQL runs, naming the field",
       [](Database& database, const auto&) {
         int heard = 0;
         // Counts the change notices for assets. The count must still be 0 after the failed
         // insert, which shows that a refused bundle is not announced as a change.
         const auto subscription = database.watchTables({QStringLiteral("assets")}, [&heard](const auto&) { ++heard; });
         try {
           // Built from raw slots because AssetsCompanion::insert asks for every required value.
           // projectId is present but holds null, while name is not given at all, so the two kinds
           // of failure occur in one bundle.
           database.insert(assetsBundle({{"id", QStringLiteral("a1")},
                                         {"projectId", sql::FieldValue()},
                                         {"type", QStringLiteral("prop")},
                                         {"createdAt", kCreated},
                                         {"updatedAt", kCreated}}));
           FAIL() << "inserted an invalid bundle";
         } catch (const sql::InvalidDataException& error) {
           // Both failures are collected in column order and the check does not stop at the first.
           // description, version and favorite are absent too but have defaults, and thumbnailPath
           // and lastOpenedAt may be NULL, so none of these is listed.
           EXPECT_EQ(error.failures(), (std::vector<sql::IntegrityFailure>{
                                           {QStringLiteral("projectId"), sql::IntegrityReason::NullNotAllowed},
                                           {QStringLiteral("name"), sql::IntegrityReason::RequiredButAbsent}}));
           // The message is the bundle's text followed by one line for each failure. The dates
           // keep their .750Z here because the bundle never went through the file.
           EXPECT_EQ(error.message(),
                     QStringLiteral("Invalid data: AssetsCompanion(id: Value(a1), projectId: Value(null), "
                                    "name: Value.absent(), description: Value.absent(), type: Value(prop), "
                                    "version: Value.absent(), thumbnailPath: Value.absent(), "
                                    "favorite: Value.absent(), createdAt: Value(2025-03-01 10:00:00.750Z), "
                                    "updatedAt: Value(2025-03-01 10:00:00.750Z), lastOpenedAt: Value.absent(), "
                                    "rowid: Value.absent())\n"
                                    "projectId: null in a column that is not nullable\n"
                                    "name: a value is required but not present"));
         }
         EXPECT_TRUE(database.select<AssetsTable>().empty());
         EXPECT_EQ(heard, 0);
         // The same absence is fine for an update.
         EXPECT_EQ(database.update(AssetsCompanion{.id = QStringLiteral("a1")}, {}), 0);
       }},
      {"an update bundle with only favorite leaves every other column alone",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         database.insert(requiredOnly(QStringLiteral("a2")));
         const Asset before = database.select<AssetsTable>().at(0);
         EXPECT_EQ(database.update(AssetsCompanion{.favorite = true}, AssetsTable::id.equals(QStringLiteral("a1"))), 1);
         const auto after = database.select<AssetsTable>({.orderBy = {AssetsTable::id.asc()}});
         EXPECT_TRUE(after[0].favorite());
         EXPECT_EQ(after[0].updatedAt(), before.updatedAt());
         // Undoing the one expected difference in the text lets a single comparison cover all the
         // other columns.
         EXPECT_EQ(after[0].toString().replace(QStringLiteral("favorite: true"), QStringLiteral("favorite: false")),
                   before.toString());
         EXPECT_FALSE(after[1].favorite());
       }},
      {"an update bundle with nothing present runs no statement and reports 0 rows",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         // A row exists and an empty filter would match it, so the 0 comes from the bundle having
         // nothing to set and not from an empty table.
         EXPECT_EQ(database.update(AssetsCompanion{}, {}), 0);
       }},
      {"reading with a table prefix takes assets.id, not id",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         // The plain id column holds a wrong value on purpose, and the real values carry names
         // such as assets.project_id. A reader that ignored the prefix would pick up the text
         // 'wrong'.
         const auto joined = database.query(QStringLiteral(
             "SELECT 'wrong' AS id, a.id AS \"assets.id\", a.project_id AS \"assets.project_id\", "
             "a.name AS \"assets.name\", a.description AS \"assets.description\", a.type AS \"assets.type\", "
             "a.version AS \"assets.version\", a.thumbnail_path AS \"assets.thumbnail_path\", "
             "a.favorite AS \"assets.favorite\", a.created_at AS \"assets.created_at\", "
             "a.updated_at AS \"assets.updated_at\", a.last_opened_at AS \"assets.last_opened_at\" "
             "FROM assets a"));
         const Asset prefixed = AssetsTable::readRow(joined.at(0), "assets");
         EXPECT_EQ(prefixed.id(), QStringLiteral("a1"));
         EXPECT_EQ(prefixed, database.select<AssetsTable>().at(0));
         // Without the prefix the reader looks for the bare column names. It would find id, but
         // this result has no plain project_id, so the read fails and no half-filled row comes
         // back.
         EXPECT_THROW(AssetsTable::readRow(joined.at(0)), sql::RowReadException);
       }},
      {"rows differing only in lastOpenedAt are unequal; one stored row reads equal with one hash",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         const Asset first = database.select<AssetsTable>().at(0);
         const Asset second = database.select<AssetsTable>().at(0);
         EXPECT_EQ(first, second);
         EXPECT_EQ(first.hash(), second.hash());
         // The empty filter reaches the single row of the table and turns its NULL into a date. No
         // other column changes, so equality has to take lastOpenedAt into account.
         database.update(AssetsCompanion{.lastOpenedAt = kCreated}, {});
         EXPECT_NE(database.select<AssetsTable>().at(0), first);
       }},
      {"text forms: a missing thumbnail prints null, an update bundle marks absent slots",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         EXPECT_TRUE(database.select<AssetsTable>().at(0).toString().contains(QStringLiteral(", thumbnailPath: null,")));
         EXPECT_EQ(AssetsCompanion{.favorite = true}.toString(),
                   QStringLiteral("AssetsCompanion(id: Value.absent(), projectId: Value.absent(), "
                                  "name: Value.absent(), description: Value.absent(), type: Value.absent(), "
                                  "version: Value.absent(), thumbnailPath: Value.absent(), favorite: Value(true), "
                                  "createdAt: Value.absent(), updatedAt: Value.absent(), "
                                  "lastOpenedAt: Value.absent(), rowid: Value.absent())"));
       }},
      {"an autoincrement key is numbered by SQLite and never reused",
       [](Database& database, const auto&) {
         // The slots stand for id, asset_id, tag and the extra rowid. Leaving id absent is what
         // lets SQLite choose the number.
         const auto tag = [](const char* text) {
           return sql::BundleRef(AssetTagsTable::tableSpec(),
                                 {Slot{}, Slot{true, QStringLiteral("a1")}, Slot{true, QString::fromUtf8(text)}, Slot{}});
         };
         EXPECT_EQ(database.insert(tag("hero")), 1);
         EXPECT_EQ(database.insert(tag("villain")), 2);
         // Deletes the row with the highest number, which is the telling case. A plain INTEGER
         // PRIMARY KEY would take the largest key left plus one and give out 2 again, while
         // AUTOINCREMENT remembers that 2 was used and gives 3.
         database.deleteWhere<AssetTagsTable>(AssetTagsTable::id.equals(2));
         EXPECT_EQ(database.insert(tag("mentor")), 3);
         EXPECT_FALSE(QString::fromUtf8(AssetTagsTable::tableSpec().createSql).contains(QStringLiteral(", PRIMARY KEY")));
       }},
      {"adding a NOT NULL column with a default fills the existing rows",
       [](Database& database, const auto& shell) {
         // Dropping the column first makes a table that lacks it, and the row is inserted while it
         // is missing. addColumn therefore has an existing row to fill, and the new column ends up
         // last in the table instead of at its declared place.
         database.execute(QStringLiteral("ALTER TABLE assets DROP COLUMN favorite"));
         database.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                         "VALUES ('old', 'p1', 'Old', 'prop', 0, 0)"));
         database.addColumn(AssetsTable::tableSpec(), AssetsTable::favorite.index());
         EXPECT_EQ(shell(QStringLiteral("SELECT favorite FROM assets")), QStringLiteral("0\n"));
         EXPECT_FALSE(database.select<AssetsTable>().at(0).favorite());
       }},
      {"a second row with an existing primary key fails and replaces nothing",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         AssetsCompanion again = requiredOnly(QStringLiteral("a1"));
         // A different name makes it visible which row survived: had the second insert replaced
         // the first, the last check would read Other.
         again.name = QStringLiteral("Other");
         try {
           database.insert(again);
           FAIL() << "inserted a duplicate key";
         } catch (const sql::SqliteException& error) {
           // The extended code keeps the base code 19 of a constraint failure in its low byte and
           // the kind above it: 6 * 256 + 19 = 1555. A broken UNIQUE gives 2067 instead, so this
           // proves that the primary key was hit.
           EXPECT_EQ(error.extendedResultCode(), 1555);  // SQLITE_CONSTRAINT_PRIMARYKEY
         }
         EXPECT_EQ(database.select<AssetsTable>().at(0).name(), QStringLiteral("Lantern"));
       }},
      {"2 written into a boolean by plain SQL breaks its CHECK",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         try {
           // A bundle takes a bool for favorite, so only SQL written by hand can try a 2. The
           // constraint stored in the table is then what stops it.
           database.execute(QStringLiteral("UPDATE assets SET favorite = 2"));
           FAIL() << "stored 2 in a boolean";
         } catch (const sql::SqliteException& error) {
           EXPECT_EQ(error.extendedResultCode(), 275);  // SQLITE_CONSTRAINT_CHECK
         }
       }},
      {"a NULL in a NOT NULL column fails the whole read",
       [](Database& database, const auto&) {
         database.insert(requiredOnly(QStringLiteral("a1")));
         // The table itself would refuse a NULL name, so the query supplies one. All other columns
         // are there and valid, which leaves name as the sole reason for the failure.
         const auto rows = database.query(QStringLiteral("SELECT id, project_id, NULL AS name, description, type, "
                                                         "version, thumbnail_path, favorite, created_at, updated_at, "
                                                         "last_opened_at FROM assets"));
         try {
           AssetsTable::readRow(rows.at(0));
           FAIL() << "read NULL into a NOT NULL field";
         } catch (const sql::RowReadException& error) {
           EXPECT_EQ(error.message(), QStringLiteral("assets.name (name) is NULL but the column is not nullable"));
         }
       }},
  };
  for (const EdgeCase& edge : cases) {
    SCOPED_TRACE(edge.name);
    // Each case starts on an empty database, so the cases may all insert a1 and do not depend on
    // their order.
    auto database = freshDatabase();
    // The path is looked up when the function is called, and freshDatabase has just set it to this
    // case's file.
    edge.check(*database, [this](const QString& sql) { return shell(sql); });
  }
}

TEST_F(GeneratedTableTest, RowTextAndJsonForms) {
  auto database = freshDatabase();
  AssetsCompanion bundle = requiredOnly(QStringLiteral("a1"));
  bundle.thumbnailPath = QStringLiteral("/p/t.png");
  database->insert(bundle);
  const Asset row = database->select<AssetsTable>().at(0);
  // The empty description leaves nothing between its colon and the comma, while a NULL prints as
  // null. Field names appear in camel case and in column order.
  EXPECT_EQ(row.toString(),
            QStringLiteral("Asset(id: a1, projectId: p1, name: Lantern, description: , type: prop, version: 1.0.0, "
                           "thumbnailPath: /p/t.png, favorite: false, createdAt: 2025-03-01 10:00:00.000, "
                           "updatedAt: 2025-03-01 10:00:00.000, lastOpenedAt: null)"));
  EXPECT_EQ(toCompactJson(sql::toJson(row)),
            "{\"id\":\"a1\",\"projectId\":\"p1\",\"name\":\"Lantern\",\"description\":\"\",\"type\":\"prop\","
            "\"version\":\"1.0.0\",\"thumbnailPath\":\"/p/t.png\",\"favorite\":false,\"createdAt\":1740823200000,"
            "\"updatedAt\":1740823200000,\"lastOpenedAt\":null}");

  database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(QStringLiteral("schemaVersion"), QStringLiteral("62")));
  const auto metadata = database->select<db::ProjectMetadataTable>().at(0);
  EXPECT_EQ(metadata.toString(), QStringLiteral("ProjectMetadataData(key: schemaVersion, value: 62)"));
  // The value is a text column, so 62 stays in quotes and does not turn into a number.
  EXPECT_EQ(toCompactJson(sql::toJson(metadata)), "{\"key\":\"schemaVersion\",\"value\":\"62\"}");

  // A row type with the Row suffix prints the table's own name; reals keep a fraction.
  ReferencesCompanion reference = ReferencesCompanion::insert(QStringLiteral("r1"), QStringLiteral("k"), QStringLiteral("op"));
  // A whole number is the interesting value, since it could easily be printed as 2. Both the text
  // and the JSON must say 2.0.
  reference.weightKg = 2.0;
  // Replaces the computed default, which is the clock at the insert and could not be compared with
  // a fixed text.
  reference.createdAt = DateTime::fromSecondsSinceEpoch(0, true);
  database->insert(reference);
  EXPECT_EQ(database->select<ReferencesTable>().at(0).toString(),
            QStringLiteral("Reference(id: r1, key: k, operator: op, action: null, primary: false, weightKg: 2.0, "
                           "priority: -1, quote: it's, createdAt: 1970-01-01 00:00:00.000, archived: false)"));
  // Compares the place where weightKg starts with the length of the fields expected before it.
  // This pins the position and the 2.0, but not the wording of the leading fields.
  EXPECT_EQ(toCompactJson(sql::toJson(database->select<ReferencesTable>().at(0)))
                .find("\"weightKg\":2.0,"),
            std::string("{\"id\":\"r1\",\"key\":\"k\",\"operator\":\"op\",\"action\":null,\"primary\":false,").size());

  // NULL against 0.0 in a nullable real: unequal rows, JSON null, text null.
  database->execute(QStringLiteral("INSERT INTO scene_links VALUES ('s1', 'l1', NULL), ('s1', 'l2', 0.0)"));
  const auto links = database->select<sql_fixtures::SceneLinksTable>({.orderBy = {sql_fixtures::SceneLinksTable::linkId.asc()}});
  EXPECT_EQ(links[0].toString(), QStringLiteral("SceneLink(sceneId: s1, linkId: l1, position: null)"));
  EXPECT_EQ(links[1].toString(), QStringLiteral("SceneLink(sceneId: s1, linkId: l2, position: 0.0)"));
  EXPECT_EQ(sql::toJson(links[0])["position"], Json(nullptr));
  // An empty optional and 0.0 must not compare equal. An equality that treated a missing value as
  // zero would merge the two links stored above.
  EXPECT_NE(sql_fixtures::SceneLink(QStringLiteral("s"), QStringLiteral("l"), std::nullopt),
            sql_fixtures::SceneLink(QStringLiteral("s"), QStringLiteral("l"), 0.0));
}

TEST_F(GeneratedTableTest, IntegerColumnsReadRealsTruncatedAndTextParsed) {
  auto database = freshDatabase();
  database->insert(ReferencesCompanion::insert(QStringLiteral("r1"), QStringLiteral("k1"), QStringLiteral("op")));
  database->insert(ReferencesCompanion::insert(QStringLiteral("r2"), QStringLiteral("k2"), QStringLiteral("op")));
  // SQLite turns a real into an integer in an INTEGER column only if nothing is lost, so 2.9 stays
  // a real in the file. This is how a real can get into a column that the row type reads as an
  // integer.
  database->execute(QStringLiteral("UPDATE \"references\" SET priority = 2.9, created_at = 1700000000.9 WHERE id = 'r1'"));
  database->execute(QStringLiteral("UPDATE \"references\" SET priority = -2.9 WHERE id = 'r2'"));
  const auto rows = database->select<ReferencesTable>({.orderBy = {ReferencesTable::id.asc()}});
  EXPECT_EQ(rows[0].priority(), 2);
  EXPECT_EQ(rows[0].createdAt(), DateTime::fromSecondsSinceEpoch(1700000000));
  // The negative value shows the direction: -2.9 is cut to -2, where rounding down would give -3.
  EXPECT_EQ(rows[1].priority(), -2);

  // The priority is a literal in the query because an INTEGER column would turn number-like text
  // into an integer when it is stored. A literal has no such column type and reaches the reader as
  // text.
  const QString select = QStringLiteral(
      "SELECT id, \"key\", \"operator\", \"action\", \"primary\", weight_kg, %1 AS priority, quote, created_at, "
      "archived FROM \"references\" WHERE id = 'r1'");
  // Spaces around the number are accepted. The next read shows the limit: '12abc' is refused as a
  // whole and not read as 12, which is what a CAST in SQL would give.
  EXPECT_EQ(ReferencesTable::readRow(database->query(select.arg(QStringLiteral("' 42 '"))).at(0)).priority(), 42);
  try {
    ReferencesTable::readRow(database->query(select.arg(QStringLiteral("'12abc'"))).at(0));
    FAIL() << "read text that is no number into an integer";
  } catch (const sql::RowReadException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("references.priority: Cannot read '12abc' as an integer"));
  }
}

// select builds each row straight from the statement; whatever a file holds,
// it must read exactly as the reader of result rows reads it.
TEST_F(GeneratedTableTest, RowsFromTheStatementReadAsRowsFromAResult) {
  // Turns a read into one text, either the row or the error with its message, so that failures of
  // the two readers can be compared just like successes. Other kinds of exception are not caught
  // and end the test.
  const auto outcome = [](const std::function<ReferencesTable::Row()>& read) {
    try {
      return read().toString();
    } catch (const sql::RowReadException& error) {
      return QStringLiteral("error: ") + error.message();
    }
  };
  struct Case {
    // An assignment that is appended to UPDATE ... SET, so it has to be valid SQL with keyword
    // names in quotes.
    const char* stored;
    const char* expected;  // in the row's text form, or the error
  };
  // Values of a type the column does not declare, each with its expected reading. 1700000000.9 is
  // cut to 1700000000, which is 2023-11-14 22:13:20 UTC, and only the day is expected.
  // 9300000000000000 is a fine integer, but as milliseconds it would be 9.3e18, above the 64-bit
  // limit of about 9.22e18, so it fails as a date and not as an integer.
  const std::vector<Case> cases = {
      {"priority = ' 42 '", "priority: 42"},
      {"priority = 2.9", "priority: 2"},
      {"priority = '12abc'", "error: references.priority: Cannot read '12abc' as an integer"},
      {"weight_kg = '2.5'", "weightKg: 2.5"},
      {"weight_kg = 'heavy'", "error: references.weight_kg: Cannot read 'heavy' as a real"},
      {"quote = CAST('bytes' AS BLOB)", "quote: bytes"},
      {"\"action\" = NULL", "action: null"},
      {"created_at = 1700000000.9", "createdAt: 2023-11-14"},
      {"created_at = 'soon'", "error: references.created_at: Cannot read 'soon' as an integer"},
      {"created_at = 9300000000000000", "error: references.created_at: Cannot read 9300000000000000 as a date-time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new database for each case keeps the value written by one case out of the next, and leaves
    // one row for the UPDATE without a filter.
    auto database = freshDatabase();
    database->insert(ReferencesCompanion::insert(QStringLiteral("r1"), QStringLiteral("k"), QStringLiteral("op")));
    database->execute(QStringLiteral("UPDATE \"references\" SET ") + QLatin1String(c.stored));
    const QString fromStatement = outcome([&] { return database->select<ReferencesTable>().at(0); });
    const QString fromResult = outcome([&] {
      return ReferencesTable::readRow(database->query(QStringLiteral("SELECT * FROM \"references\"")).at(0));
    });
    EXPECT_EQ(fromStatement, fromResult);
    // Agreement alone would also hold if both readers were wrong in the same way, so one of them
    // is checked against the expected text as well.
    EXPECT_TRUE(fromStatement.contains(QLatin1String(c.expected))) << fromStatement.toStdString();
  }

  // A file whose table lost its NOT NULL (made by hand) fails the read, naming the column.
  QTemporaryDir folder;
  // Opened without the fixture's strategy, so no table is created for it and the hand-written
  // CREATE TABLE can use the name assets.
  Database lax(folder.filePath(QStringLiteral("lax.db")));
  lax.execute(QStringLiteral("CREATE TABLE assets (id, project_id, name, description, type, version, "
                             "thumbnail_path, favorite, created_at, updated_at, last_opened_at)"));
  lax.execute(QStringLiteral("INSERT INTO assets VALUES ('a1', 'p1', NULL, '', 'prop', '1', NULL, 0, 0, 0, NULL)"));
  try {
    // Here the NULL is really stored, whereas the edge case above takes it from the query. The
    // message must be the same through select as through readRow.
    lax.select<AssetsTable>();
    FAIL() << "read NULL into a NOT NULL field";
  } catch (const sql::RowReadException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("assets.name (name) is NULL but the column is not nullable"));
  }
}

// A listing hands out a text equal to the previous row's again instead of
// converting it once more; each row must still read exactly what it holds.
TEST_F(GeneratedTableTest, ConsecutiveRowsReadTheirOwnTexts) {
  auto database = freshDatabase();
  // Neighbours are chosen to be nearly equal: the same length with another last letter, a shorter
  // prefix, another case, two letters whose UTF-8 forms differ in the last byte alone, and two
  // empty texts. 42 and 42.5 become text in the TEXT column, while the blob stays a blob with the
  // same bytes as the text after it.
  const std::vector<const char*> stored = {"'Aria'", "'Aria'", "'Arib'", "'Ari'", "'Ari\u00e4'", "'Ari\u00e4'",
                                           "'Ari\u00f6'", "''", "''", "'ARIA'", "42", "42.5",
                                           "CAST('Aria' AS BLOB)", "'Aria'", "CAST(X'41726962' AS TEXT)"};
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Pads the number to two digits, giving a00 to a14.
    const QString id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
    database->insert(requiredOnly(id));
    // The value is pasted in as SQL and not bound, so that 42 stays a number and the CASTs are
    // evaluated. Passing both arguments in one arg call keeps a percent sign in the first from
    // being taken as a place for the second.
    database->execute(
        QStringLiteral("UPDATE assets SET name = %1 WHERE id = '%2'").arg(QString::fromUtf8(stored[i]), id));
  }
  std::vector<QString> fromResult;
  for (const sql::ResultRow& row : database->query(QStringLiteral("SELECT * FROM assets ORDER BY rowid"))) {
    fromResult.push_back(AssetsTable::readRow(row).name());
  }
  std::vector<QString> fromStatement;
  // Rowids follow the order of insertion and an UPDATE of the name does not change them. Ordering
  // by them keeps each text next to the neighbour it was chosen for, without which the test would
  // lose its point.
  const sql::Query inRowidOrder{.orderBy = {sql::Expr::raw(QStringLiteral("rowid")).asc()}};
  for (const db::Asset& asset : database->select<AssetsTable>(inRowidOrder)) fromStatement.push_back(asset.name());
  EXPECT_EQ(fromStatement, fromResult);
  const std::vector<QString> expected = {
      QStringLiteral("Aria"),      QStringLiteral("Aria"), QStringLiteral("Arib"), QStringLiteral("Ari"),
      QStringLiteral("Ari\u00e4"), QStringLiteral("Ari\u00e4"), QStringLiteral("Ari\u00f6"), QString(), QString(),
      QStringLiteral("ARIA"),      QStringLiteral("42"),   QStringLiteral("42.5"), QStringLiteral("Aria"),
      QStringLiteral("Aria"),      QStringLiteral("Arib")};
  EXPECT_EQ(fromStatement, expected);
}

TEST_F(GeneratedTableTest, InsertOrUpdateSetsOnlyPresentColumnsOnAKeyConflict) {
  auto database = freshDatabase();
  AssetsCompanion first = requiredOnly(QStringLiteral("a1"));
  first.description = QStringLiteral("kept");
  first.favorite = true;
  // There is no row yet, so this first call simply inserts.
  database->insertOnConflictUpdate(first);
  // Meets the key a1 and updates that row. The bundle does not hold description or favorite, so
  // their earlier values stay and are not reset to the defaults, unlike with replace below.
  database->insertOnConflictUpdate(AssetsCompanion::insert(QStringLiteral("a1"), QStringLiteral("p2"),
                                                           QStringLiteral("Renamed"), QStringLiteral("prop"), kCreated,
                                                           kCreated));
  const Asset row = database->select<AssetsTable>().at(0);
  EXPECT_EQ(row.projectId(), QStringLiteral("p2"));
  EXPECT_EQ(row.name(), QStringLiteral("Renamed"));
  EXPECT_EQ(row.description(), QStringLiteral("kept"));
  EXPECT_TRUE(row.favorite());

  database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(QStringLiteral("mutationSequence"), QStringLiteral("1")));
  database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(QStringLiteral("mutationSequence"), QStringLiteral("2")));
  // One line of output shows that the second call changed the row and did not add another.
  EXPECT_EQ(shell(QStringLiteral("SELECT key, value FROM project_metadata")), QStringLiteral("mutationSequence|2\n"));

  EXPECT_THROW(database->insertOnConflictUpdate(sql_fixtures::LooseNotesCompanion::insert(QStringLiteral("n"))),
               ArgumentError);
  // The table is still empty, so the refused call wrote nothing before it threw.
  EXPECT_TRUE(database->select<sql_fixtures::LooseNotesTable>().empty());
}

TEST_F(GeneratedTableTest, ReplaceWritesPresentColumnsAndResetsAbsentOnesToTheirDefault) {
  auto database = freshDatabase();
  AssetsCompanion original = requiredOnly(QStringLiteral("a1"));
  // These three values differ from what a fresh row would have, so the checks below can tell a
  // reset column from a kept one.
  original.description = QStringLiteral("old text");
  original.favorite = true;
  original.thumbnailPath = QStringLiteral("/t.png");
  database->insert(original);

  AssetsCompanion replacement = AssetsCompanion::insert(QStringLiteral("a1"), QStringLiteral("p1"), QStringLiteral("New"),
                                                        QStringLiteral("prop"), kCreated, kCreated);
  // True means that a row with this key was there and has been written. For a key that is not
  // stored, the call further down gives false.
  EXPECT_TRUE(database->replace(replacement));
  const Asset row = database->select<AssetsTable>().at(0);
  EXPECT_EQ(row.name(), QStringLiteral("New"));
  EXPECT_EQ(row.description(), QString());  // back to its default
  EXPECT_FALSE(row.favorite());             // back to its default
  EXPECT_EQ(row.thumbnailPath(), QStringLiteral("/t.png"));  // nullable, no default: kept

  EXPECT_FALSE(database->replace(requiredOnly(QStringLiteral("missing"))));
  // replace asks for the required values as insert does, so a bundle with just a name is refused.
  // An update accepts such a partial bundle.
  EXPECT_THROW(database->replace(AssetsCompanion{.name = QStringLiteral("x")}), sql::InvalidDataException);
}

TEST_F(GeneratedTableTest, SelectFiltersOrdersAndPages) {
  auto database = freshDatabase();
  // The ids go in unsorted, so a query that ignored its order would give another result. The names
  // are upper case to give lower() something to do, and b2 is the one weapon among three props.
  for (const char* id : {"a3", "a1", "b2", "a2"}) {
    AssetsCompanion bundle = requiredOnly(QString::fromUtf8(id));
    bundle.name = QString::fromUtf8(id).toUpper();
    bundle.type = QString::fromUtf8(id).startsWith(QLatin1Char('a')) ? QStringLiteral("prop") : QStringLiteral("weapon");
    database->insert(bundle);
  }
  const auto ids = [](const std::vector<Asset>& rows) {
    QStringList out;
    for (const Asset& row : rows) out << row.id();
    return out.join(QLatin1Char(','));
  };
  EXPECT_EQ(ids(database->select<AssetsTable>(
                {.where = AssetsTable::type.equals(QStringLiteral("prop")), .orderBy = {sql::lower(AssetsTable::name).desc()}})),
            QStringLiteral("a3,a2,a1"));
  EXPECT_EQ(ids(database->select<AssetsTable>({.where = AssetsTable::id.isIn({QStringLiteral("b2"), QStringLiteral("a1")}),
                                                .orderBy = {AssetsTable::id.asc()}})),
            QStringLiteral("a1,b2"));
  // An empty list matches no row. It must not turn into a missing filter, which would return all
  // four.
  EXPECT_EQ(ids(database->select<AssetsTable>({.where = AssetsTable::id.isIn({})})), QString());
  // In order the ids are a1, a2, a3 and b2. Skipping one and taking two leaves a2 and a3.
  EXPECT_EQ(ids(database->select<AssetsTable>({.orderBy = {AssetsTable::id.asc()}, .limit = 2, .offset = 1})),
            QStringLiteral("a2,a3"));
  EXPECT_EQ(database->selectOne<AssetsTable>({.where = AssetsTable::id.equals(QStringLiteral("b2"))})->type(),
            QStringLiteral("weapon"));
  EXPECT_EQ(database->selectOne<AssetsTable>({.where = AssetsTable::id.equals(QStringLiteral("zz"))}), std::nullopt);
  // Four rows match the empty query. selectOne accepts none or one, and throws for more instead of
  // picking the first.
  EXPECT_THROW(database->selectOne<AssetsTable>({}), StateError);
  // Three props match the first part and the second spares a1, so a2 and a3 are deleted and the
  // result is 2.
  EXPECT_EQ(database->deleteWhere<AssetsTable>(AssetsTable::type.equals(QStringLiteral("prop")) &&
                                               !AssetsTable::id.equals(QStringLiteral("a1"))),
            2);
  EXPECT_EQ(ids(database->select<AssetsTable>({.orderBy = {AssetsTable::id.asc()}})), QStringLiteral("a1,b2"));
}

TEST_F(GeneratedTableTest, KeywordNamesAndCompanionOptionsWork) {
  auto database = freshDatabase();
  // This is 0, so the later check on createdAt asks for more than 1700000000 seconds, a moment in
  // November 2023. A default that was stored as 0 would fail it.
  const std::int64_t before = DateTime::fromMicrosecondsSinceEpoch(0).secondsSinceEpoch();
  ReferencesCompanion bundle = ReferencesCompanion::insert(QStringLiteral("r1"), QStringLiteral("k1"), QStringLiteral("op"));
  // insert() fixes `primary` and never sets the omitted `action`.
  EXPECT_TRUE(bundle.primary.isPresent());
  EXPECT_FALSE(bundle.primary.value());
  EXPECT_FALSE(bundle.action.isPresent());
  database->insert(bundle);

  // operator is also a keyword in C++, so the member carries an underscore while the column in SQL
  // is plain "operator".
  const auto row = database->selectOne<ReferencesTable>({.where = ReferencesTable::key.equals(QStringLiteral("k1")) &&
                                                                  ReferencesTable::operator_.equals(QStringLiteral("op"))});
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->quote(), QStringLiteral("it's"));
  EXPECT_DOUBLE_EQ(row->weightKg(), 1.5);
  // The computed default is SQLite's clock at the insert.
  EXPECT_GT(row->createdAt().secondsSinceEpoch(), before + 1700000000);

  try {
    // The id is new but the pair k1 and op is taken, so the primary key holds and the UNIQUE over
    // both columns is what breaks. Its code is 8 * 256 + 19 = 2067.
    database->insert(ReferencesCompanion::insert(QStringLiteral("r2"), QStringLiteral("k1"), QStringLiteral("op")));
    FAIL() << "broke the unique key";
  } catch (const sql::SqliteException& error) {
    EXPECT_EQ(error.extendedResultCode(), 2067);  // SQLITE_CONSTRAINT_UNIQUE
  }

  // Fields named here replace those of the copy and the rest carry over, such as the key k1. The
  // empty optional for action is a present value that holds NULL, which differs from leaving
  // action out: the slot counts as given.
  const ReferencesCompanion changed =
      bundle.copyWith({.id = QStringLiteral("r3"), .action = std::optional<QString>(), .rowid = 99});
  EXPECT_EQ(changed.id.value(), QStringLiteral("r3"));
  EXPECT_EQ(changed.key.value(), QStringLiteral("k1"));
  EXPECT_TRUE(changed.action.isPresent());
  EXPECT_EQ(changed.action.value(), std::nullopt);
  EXPECT_EQ(changed.rowid.value(), 99);

  // The raw upgrade statement is used as written.
  EXPECT_EQ(QString::fromUtf8(ReferencesTable::archived.spec().addColumnSql),
            QStringLiteral("ALTER TABLE \"references\" ADD COLUMN archived BOOLEAN NOT NULL DEFAULT 0"));
  database->execute(QStringLiteral("ALTER TABLE \"references\" DROP COLUMN archived"));
  database->addColumn(ReferencesTable::tableSpec(), ReferencesTable::archived.index());
  // The type proves which statement ran: the CREATE TABLE text declares archived as INTEGER with a
  // CHECK, and BOOLEAN occurs only in the raw upgrade statement.
  EXPECT_EQ(shell(QStringLiteral("SELECT type FROM pragma_table_info('references') WHERE name = 'archived'")),
            QStringLiteral("BOOLEAN\n"));
  // The row r1 was there before the column was added again, so its value comes from the DEFAULT 0
  // of the upgrade statement.
  EXPECT_FALSE(database->select<ReferencesTable>().at(0).archived());
}

}  // namespace
}  // namespace zelk
