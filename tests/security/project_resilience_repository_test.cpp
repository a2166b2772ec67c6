/*
 * Checks the repository that keeps backup records, external files and the cache table, against a
 * real database file in a temporary directory. Each test writes through the repository or with
 * plain SQL, then compares the repository's answers or the rows in the table. The SQL goes by the
 * file's path and not through the open database object, so what it reads has already reached the
 * file. The database has to be created before it is opened, and it is closed after each test.
 */
#include "database/project/project_database.h"
#include "database/sql/sql_errors.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "support/sqlite_shell.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::sqliteShell;

class ProjectResilienceRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createProjectDatabase(m_path);
    m_database = openProjectDatabase(m_path);
  }
  void TearDown() override { m_database->close(); }

  ProjectResilienceRepository& repository() { return resilienceRepositoryOf(*m_database); }
  void addBackup(const QString& id, const QString& projectId, qint64 createdAtSeconds) {
    repository().addBackup(db::ProjectBackupsCompanion::insert(id, projectId, "manual", "backups/" + id, 62, 10,
                                                               DateTime::fromSecondsSinceEpoch(createdAtSeconds)));
  }
  QString shell(const QString& sql) const { return sqliteShell(m_path, sql); }

  // The order of these members matters: m_path is built from m_dir, and m_database, declared last,
  // is destroyed before the directory is removed.
  QTemporaryDir m_dir;
  QString m_path = m_dir.path() + "/database/project.db";
  std::unique_ptr<ProjectDatabase> m_database;
};

TEST_F(ProjectResilienceRepositoryTest, TheDatabaseKeepsOneRepository) {
  EXPECT_EQ(&resilienceRepositoryOf(*m_database), &resilienceRepositoryOf(*m_database));
  EXPECT_EQ(&repository().projectBackups(), &m_database->projectBackups());
}

TEST_F(ProjectResilienceRepositoryTest, BackupsOfAProjectComeNewestFirst) {
  // For p-1 the rows go in as old, new, mid, so neither insertion order, its reverse nor the order
  // of the ids gives the expected list. Only the creation times do, ending in 900, 300 and 000.
  addBackup("b-old", "p-1", 1700000000);
  addBackup("b-other", "p-2", 1700000500);
  addBackup("b-new", "p-1", 1700000900);
  addBackup("b-mid", "p-1", 1700000300);

  QStringList ids;
  for (const db::ProjectBackup& row : repository().backupsFor("p-1")) ids << row.id();
  EXPECT_EQ(ids, (QStringList{"b-new", "b-mid", "b-old"}));
  EXPECT_TRUE(repository().backupsFor("p-3").empty());
}

TEST_F(ProjectResilienceRepositoryTest, AddBackupStoresThePlainRowAndRefusesARecordedId) {
  addBackup("b-1", "p-1", 1700000000);
  db::ProjectBackupsCompanion withNote = db::ProjectBackupsCompanion::insert(
      "b-2", "p-1", "manual", "/elsewhere/b-2", 62, 2048, DateTime::fromSecondsSinceEpoch(1700000001));
  withNote.note = QStringLiteral("Manual UI backup");
  repository().addBackup(withNote);

  EXPECT_EQ(shell("SELECT * FROM project_backups ORDER BY id;"),
            "b-1|p-1|manual|backups/b-1|62|10|1700000000|\n"
            "b-2|p-1|manual|/elsewhere/b-2|62|2048|1700000001|Manual UI backup\n");
  // A repeated id must fail as an SQL error, neither replacing the first row nor adding a third.
  EXPECT_THROW(addBackup("b-1", "p-1", 1700000002), sql::SqliteException);
  EXPECT_EQ(shell("SELECT count(*) FROM project_backups;"), "2\n");
}

TEST_F(ProjectResilienceRepositoryTest, RemoveBackupDeletesOnlyThatRow) {
  addBackup("b-1", "p-1", 1700000000);
  addBackup("b-2", "p-2", 1700000000);
  repository().removeBackup("b-1");
  // An id without a row is not an error: the call returns and b-2 stays.
  repository().removeBackup("missing");
  EXPECT_EQ(shell("SELECT id FROM project_backups;"), "b-2\n");
}

TEST_F(ProjectResilienceRepositoryTest, ExternalFilesAreListedPerProject) {
  shell("INSERT INTO external_files VALUES ('e-1', 'p-1', '/a', NULL, 1), ('e-2', 'p-2', '/b', 'h', 0),"
        " ('e-3', 'p-1', '/c', 'h', 0);");
  QStringList ids;
  for (const db::ExternalFile& row : repository().externalFor("p-1")) ids << row.id();
  // Sorted here because the test expects no particular order from externalFor.
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"e-1", "e-3"}));
}

TEST_F(ProjectResilienceRepositoryTest, ClearCacheEmptiesTheTableForEveryProject) {
  repository().clearCache();
  EXPECT_EQ(shell("SELECT count(*) FROM cache_entries;"), "0\n");

  shell("INSERT INTO cache_entries VALUES ('k1', 'cache/a', 'thumb', 1, 0, 0), ('k2', 'cache/b', 'x', 2, 0, 0);");
  repository().clearCache();
  EXPECT_EQ(shell("SELECT count(*) FROM cache_entries;"), "0\n");
}

}  // namespace
}  // namespace zelk
