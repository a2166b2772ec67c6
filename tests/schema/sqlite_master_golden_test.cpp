// The full sqlite_master text of a new database, built from the registry,
// against the reviewed golden file. To accept a schema change, run
//   ZELK_UPDATE_GOLDEN=1 ctest --preset ci -R schema.SqliteMasterGolden
// and review the diff of tests/schema/golden/sqlite_master.txt.
#include "database/project/tables/table_registry.h"
#include "database/sql/database.h"
#include "support/sqlite_shell.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// One entry per sqlite_master row in creation order: "<type> <name>" (with
// " on <table>" for indexes), its SQL on the next line when it has one, then
// a blank line. The sqlite3 shell prints the same text from this query.
const QString kDumpQuery = QStringLiteral(
    "SELECT type || ' ' || name || CASE WHEN type = 'index' THEN ' on ' || tbl_name ELSE '' END || char(10) || "
    "coalesce(sql || char(10), '') FROM sqlite_master ORDER BY rowid");

QString goldenPath() {
  return qEnvironmentVariable("ZELK_SOURCE_DIR") + QStringLiteral("/tests/schema/golden/sqlite_master.txt");
}

TEST(SqliteMasterGolden, NewDatabaseMatchesTheGoldenFile) {
  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/project.db");
  {
    sql::Database database(path);
    for (const sql::TableSpec* table : db::registeredTables()) database.createTable(*table);
    for (const char* statement : db::createIndexStatements()) database.execute(QString::fromUtf8(statement));
    QString dump;
    for (const sql::ResultRow& row : database.query(kDumpQuery)) dump += row.at(0).text() + QLatin1Char('\n');
    EXPECT_EQ(dump, testing::sqliteShell(path, kDumpQuery));
  }
  const QString actual = testing::sqliteShell(path, kDumpQuery);

  if (qEnvironmentVariableIsSet("ZELK_UPDATE_GOLDEN")) {
    QFile golden(goldenPath());
    ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
    golden.write(actual.toUtf8());
    std::printf("wrote %s\n", qPrintable(goldenPath()));
    return;
  }
  QFile golden(goldenPath());
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "missing " << goldenPath().toStdString();
  EXPECT_EQ(actual, QString::fromUtf8(golden.readAll()))
      << "the schema changed; regenerate with ZELK_UPDATE_GOLDEN=1 and review the diff";
}

}  // namespace
}  // namespace zelk
