/*
 * Tests the pruning of project backups, from picking the surplus to removing folders and rows. A
 * retention pass picks the oldest backups above the limit for their type, writes a marker into the
 * backups folder, deletes the backup's folder and then its row. If it stops in between, the marker
 * stays and reconcileInterruptedPrunes finishes the removal from it. Two plain tests cover the
 * choice and the path rule; the BackupPruneTest cases run the controller on a real project in a
 * temporary folder and compare the files on disk with the rows of project_backups.
 */
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "database/sql/sql_errors.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "features/project_resilience/domain/backup_location_policy.h"
#include "features/project_resilience/domain/backup_retention_service.h"
#include "support/async/blocking_wait.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::sqliteShell;
using testing::writeTextFile;

DateTime at(int second) { return DateTime::fromSecondsSinceEpoch(1700000000 + second, true); }

std::vector<BackupInfo> backupsOf(const QString& type, int count, const QString& prefix) {
  std::vector<BackupInfo> backups;
  for (int i = 0; i < count; ++i) backups.push_back({prefix + QString::number(i), type, at(i)});
  return backups;
}

QStringList idsOf(const std::vector<BackupInfo>& backups) {
  QStringList ids;
  for (const BackupInfo& backup : backups) ids << backup.backupId;
  return ids;
}

TEST(BackupRetentionServiceTest, SelectsTheOldestSurplusOfEachPrunedType) {
  struct Case {
    const char* name;
    std::vector<std::pair<QString, int>> counts;  // type, how many (ids "<type>-<n>", n oldest first)
    QStringList expected;
  };
  // The limits are 20 automatic and 50 manual backups, so 23 automatic ones lose the three oldest.
  // Types are matched exactly: "Manual" and "automatic " count as other types and stay, whatever
  // their number.
  const Case cases[] = {
      {"at the limits", {{"automatic", 20}, {"manual", 50}}, {}},
      {"one over each limit", {{"manual", 51}, {"automatic", 21}}, {"automatic-0", "manual-0"}},
      {"three over", {{"automatic", 23}}, {"automatic-0", "automatic-1", "automatic-2"}},
      {"other types are kept",
       {{"pre-migration", 80}, {"pre-restore", 80}, {"Manual", 60}, {"automatic ", 30}, {"", 60}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BackupInfo> backups;
    for (const auto& [type, count] : c.counts) {
      const auto ofType = backupsOf(type, count, type + "-");
      backups.insert(backups.end(), ofType.begin(), ofType.end());
    }
    // Newest first, as the repository lists them.
    std::reverse(backups.begin(), backups.end());
    // The input runs from newest to oldest, yet the surplus comes back oldest first within a type:
    // "automatic-0" before "automatic-1".
    EXPECT_EQ(idsOf(BackupRetentionService::selectForPrune(backups)), c.expected);
  }
}

TEST(BackupLocationPolicyTest, OnlyPathsOutsideThePackageRootAreExternal) {
  const ProjectPackage package("p-1", "/data/projects/p-1.zelkproject");
  // Paths are judged after resolving "." and "..", so the fourth one ends inside the package and
  // the sixth outside. "p-1.zelkproject-old" shares the root's leading characters but is another
  // folder, so a bare prefix comparison would misjudge it.
  const std::pair<QString, bool> cases[] = {
      {"/data/projects/p-1.zelkproject", false},
      {"/data/projects/p-1.zelkproject/", false},
      {"/data/projects/p-1.zelkproject/backups/b-1", false},
      {"/data/projects/./p-1.zelkproject//backups/../b-1", false},
      {"/data/projects/p-1.zelkproject-old/b-1", true},
      {"/data/projects/p-1.zelkproject/../b-1", true},
      {"/data/projects", true},
      {"/elsewhere/b-1", true},
  };
  for (const auto& [path, external] : cases) {
    EXPECT_EQ(BackupLocationPolicy::isExternalBackup(package, path), external) << path.toStdString();
  }
}

// Gives each test its own package p-1 with an open database and a controller on it. Tests create
// backups through addBackup, run the controller, then look at the result through recordedIds and
// backupsEntries.
class BackupPruneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to exist before it is opened, and the controller is built on the open database,
    // so these three steps cannot change places.
    createProjectDatabase(m_package.databaseFile());
    m_database = openProjectDatabase(m_package.databaseFile());
    m_controller = std::make_unique<ProjectResilienceController>(*m_database, m_package);
  }
  void TearDown() override { m_database->close(); }

  QString inPackage(const QString& relative) const { return m_package.root() + "/" + relative; }
  QString backupsFolder() const { return m_package.backupDirectory(); }

  // A row, and a folder whose `backup.json` names the backup.
  void addBackup(const QString& id, const QString& type, int second, QString relativePath = {},
                 bool withFolder = true) {
    // Tests for null, not for empty: an omitted path becomes "backups/" plus the id, while an
    // empty string given by the caller is kept and stands for the package root.
    if (relativePath.isNull()) relativePath = "backups/" + id;
    resilienceRepositoryOf(*m_database).addBackup(
        db::ProjectBackupsCompanion::insert(id, "p-1", type, relativePath, 62, 10, at(second)));
    if (withFolder) writeBackupFolder(relativePath.startsWith('/') ? relativePath : inPackage(relativePath), id);
  }
  static void writeBackupFolder(const QString& folder, const QString& id) {
    writeTextFile(folder + "/backup.json", "{\"id\":\"" + id.toUtf8() + "\",\"projectId\":\"p-1\"}");
    writeTextFile(folder + "/project.db", "copy");
  }
  QStringList recordedIds() const {
    // Reads the database file through sqliteShell rather than m_database, so it shows what was
    // committed to the file. Sorting by id lets tests compare whole lists.
    return sqliteShell(m_package.databaseFile(), "SELECT id FROM project_backups ORDER BY id;")
        .split('\n', Qt::SkipEmptyParts);
  }
  QStringList backupsEntries() const {
    // Hidden entries are included because markers begin with a dot; without that flag a leftover
    // marker would go unnoticed.
    return QDir(backupsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Declared first: m_package takes its path from it, and as members are destroyed in reverse
  // order, the folder is deleted after the database object.
  QTemporaryDir m_dir;
  ProjectPackage m_package{"p-1", m_dir.path() + "/p-1.zelkproject"};
  std::unique_ptr<ProjectDatabase> m_database;
  std::unique_ptr<ProjectResilienceController> m_controller;
};

TEST_F(BackupPruneTest, RetentionRemovesTheOldestSurplusFolderAndRowAndKeepsEverythingElse) {
  // One above each limit. Ids padded to two digits make the order by name equal to the order by
  // age, so a00 and m00 are the ones to go.
  for (int i = 0; i < 21; ++i) addBackup(QString("a%1").arg(i, 2, 10, QChar('0')), "automatic", i);
  for (int i = 0; i < 51; ++i) addBackup(QString("m%1").arg(i, 2, 10, QChar('0')), "manual", 100 + i);
  addBackup("pm", "pre-migration", -10);
  addBackup("pr", "pre-restore", -9);
  // Another project's rows are not this project's to prune.
  resilienceRepositoryOf(*m_database).addBackup(
      db::ProjectBackupsCompanion::insert("x", "p-2", "manual", "backups/x", 62, 1, at(-100)));

  blockingWait(m_controller->enforceBackupRetention());

  QStringList expected;
  for (int i = 1; i < 21; ++i) expected << QString("a%1").arg(i, 2, 10, QChar('0'));
  for (int i = 1; i < 51; ++i) expected << QString("m%1").arg(i, 2, 10, QChar('0'));
  expected << "pm" << "pr";
  EXPECT_EQ(backupsEntries(), expected);
  // The row x belongs to project p-2 and is older than all the others. It survives, and as it has
  // no folder it appears only here.
  EXPECT_EQ(recordedIds(), expected + QStringList{"x"});

  // A second pass at the limits removes nothing.
  blockingWait(m_controller->enforceBackupRetention());
  EXPECT_EQ(backupsEntries(), expected);
}

TEST_F(BackupPruneTest, OnlyAFolderHoldingThatBackupsOwnMetadataIsDeleted) {
  const QString external = m_dir.path() + "/external/m-ext";
  const QString other = m_dir.path() + "/external/m-foreign";
  // The package root, even holding that backup's own metadata, stays.
  addBackup("m-root", "manual", 0, "");
  addBackup("m-foreign", "manual", 1, other, false);                   // another backup's folder
  writeBackupFolder(other, "someone-else");
  addBackup("m-plain", "manual", 2, "assets", false);                  // a folder without backup.json
  writeTextFile(inPackage("assets/a.png"), "picture");
  addBackup("m-gone", "manual", 3, "backups/m-gone", false);           // already deleted
  addBackup("m-ext", "manual", 4, external);                           // outside the package: deleted
  // Fills the manual limit with 50 newer rows, so of 55 the five oldest, all the m- ones, are
  // surplus. These 50 get no folders, which is why the backups folder is expected to be empty at
  // the end.
  for (int i = 0; i < 50; ++i) addBackup(QString("keep%1").arg(i), "manual", 100 + i, {}, false);

  blockingWait(m_controller->enforceBackupRetention());

  // All five rows disappear even where nothing was deleted: a folder that is missing or not the
  // backup's own does not keep its row.
  EXPECT_EQ(recordedIds().filter("m-"), QStringList{});
  EXPECT_TRUE(fs::exists(m_package.databaseFile()));
  EXPECT_TRUE(fs::exists(inPackage("backup.json")));
  EXPECT_EQ(readTextFile(inPackage("assets/a.png")), "picture");
  EXPECT_EQ(readTextFile(other + "/backup.json"), "{\"id\":\"someone-else\",\"projectId\":\"p-1\"}");
  EXPECT_FALSE(fs::exists(external));
  EXPECT_EQ(backupsEntries(), QStringList{});
}

// Each marker is flushed before its folder goes; on a slow disk that wait is
// a worker's, not the window's.
TEST_F(BackupPruneTest, RetentionOnASlowDiskFlushesItsMarkersOffTheWindowsThread) {
  for (int i = 0; i < 22; ++i) addBackup(QString("a%1").arg(i, 2, 10, QChar('0')), "automatic", i);
  QStringList flushed;
  {
    testing::SyncProbe::SlowDisk slowDisk(testing::kSlowFlushDelay);
    blockingWait(m_controller->enforceBackupRetention());
    flushed = slowDisk.flushedByItsThread();
  }
  // Other flushes on this thread are allowed; only names containing ".prune-" count. 22 automatic
  // backups leave two to remove, a00 and a01.
  EXPECT_EQ(flushed.filter(".prune-"), QStringList{});
  QStringList expected;
  for (int i = 2; i < 22; ++i) expected << QString("a%1").arg(i, 2, 10, QChar('0'));
  EXPECT_EQ(backupsEntries(), expected);
  EXPECT_EQ(recordedIds(), expected);
}

// A crash between the folder deletion and the row deletion, made with a
// trigger that refuses the row deletion.
TEST_F(BackupPruneTest, AnInterruptedRemovalLeavesItsMarkerAndTheNextPassFinishesIt) {
  for (int i = 0; i < 21; ++i) addBackup(QString("a%1").arg(i, 2, 10, QChar('0')), "automatic", i);
  // ABORT undoes only the row deletion; the folder is already gone by then, and the database
  // cannot bring it back.
  sqliteShell(m_package.databaseFile(),
              "CREATE TRIGGER refuse BEFORE DELETE ON project_backups BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  EXPECT_THROW(blockingWait(m_controller->enforceBackupRetention()), sql::SqliteException);
  EXPECT_FALSE(fs::exists(inPackage("backups/a00")));
  EXPECT_EQ(readTextFile(inPackage("backups/.prune-a00.json")),
            "{\"backupId\":\"a00\",\"relativePath\":\"backups/a00\",\"stage\":\"pending\"}");
  EXPECT_TRUE(recordedIds().contains("a00"));

  sqliteShell(m_package.databaseFile(), "DROP TRIGGER refuse;");
  EXPECT_EQ(blockingWait(m_controller->reconcileInterruptedPrunes()), 1);
  EXPECT_FALSE(recordedIds().contains("a00"));
  EXPECT_EQ(recordedIds().size(), 20);
  EXPECT_FALSE(backupsEntries().contains(".prune-a00.json"));
}

TEST_F(BackupPruneTest, ReconcileRepeatsSoundMarkersAndDropsDamagedOnes) {
  addBackup("b-1", "manual", 0);
  addBackup("b-2", "manual", 1);
  addBackup("b-3", "manual", 2);
  const std::pair<QString, QByteArray> markers[] = {
      {".prune-b-1.json", R"({"backupId":"b-1","relativePath":"backups/b-1","stage":"pending"})"},
      // The stage is not read.
      {".prune-b-2.json", R"({"backupId":"b-2","relativePath":"backups/b-2"})"},
      {".prune-empty.json", R"({"backupId":"","relativePath":"backups/b-3"})"},
      {".prune-number.json", R"({"backupId":"b-3","relativePath":7})"},
      {".prune-missing.json", R"({"backupId":"b-3"})"},
      {".prune-array.json", R"(["b-3","backups/b-3"])"},
      {".prune-broken.json", R"({"backupId":"b-3",)"},
      {".prune-.json", ""},
      // Never written for a row, as such a row is not pruned.
      {".prune-escape.json", R"({"backupId":"b-3","relativePath":"../p-1.zelkproject/backups/b-3"})"},
      {".prune-escape2.json", R"({"backupId":"b-3","relativePath":"backups/../../b-3"})"},
  };
  for (const auto& [name, content] : markers) writeTextFile(backupsFolder() + "/" + name, content);
  // Neither of these is a marker: one has another extension, the other is a folder. Both must stay
  // where they are, and so must the backup b-3 that they name.
  writeTextFile(backupsFolder() + "/.prune-b-3.txt", R"({"backupId":"b-3","relativePath":"backups/b-3"})");
  QDir().mkpath(backupsFolder() + "/.prune-b-3.json");

  // Ten marker files are handled, two by removing their backup and eight by dropping just the
  // marker. The damaged ones point at b-3 wherever they point at anything, so b-3 still being
  // there shows that none was acted on.
  EXPECT_EQ(blockingWait(m_controller->reconcileInterruptedPrunes()), 10);

  EXPECT_EQ(recordedIds(), QStringList{"b-3"});
  EXPECT_EQ(backupsEntries(), (QStringList{".prune-b-3.json", ".prune-b-3.txt", "b-3"}));
  EXPECT_TRUE(fs::exists(inPackage("backups/b-3/backup.json")));
}

TEST_F(BackupPruneTest, ReconcileWithoutABackupsFolderHandlesNothing) {
  EXPECT_EQ(blockingWait(m_controller->reconcileInterruptedPrunes()), 0);
  EXPECT_FALSE(fs::exists(backupsFolder()));
}

// Rows are stored data. One that cannot be pruned safely (an id that would
// place its marker outside `backups/`, a relative path that leaves the
// package) is left for the user; the other surplus backups still go, and
// later passes are not blocked by it.
TEST_F(BackupPruneTest, ARowThatCannotBePrunedSafelyIsSkippedAndTheRestArePruned) {
  const QString outside = m_dir.path() + "/outside";
  // The folder has to exist before the link can be placed in it. The link's target is created
  // later, when that row's folder is written.
  ASSERT_TRUE(QDir().mkpath(backupsFolder()));
  ASSERT_TRUE(QFile::link(outside + "/linked", inPackage("backups/linked")));
  struct Row {
    QString id;
    QString relativePath;
    QString folder;  // holding that backup's own metadata
  };
  const Row unsafe[] = {
      {"../../escape", "backups/x", inPackage("backups/x")},
      {"a\\b", "backups/y", inPackage("backups/y")},
      {"dotdot", "../outside/dotdot", outside + "/dotdot"},
      {"hidden", "backups/../../outside/hidden", outside + "/hidden"},
      {"through-link", "backups/linked", outside + "/linked"},
  };
  int second = 0;
  for (const Row& row : unsafe) {
    addBackup(row.id, "automatic", second++, row.relativePath, false);
    writeBackupFolder(row.folder, row.id);
  }
  // Two more than the limit besides the unsafe rows: all seven are picked.
  for (int i = 0; i < 22; ++i) addBackup(QString("a%1").arg(i, 2, 10, QChar('0')), "automatic", 10 + i);

  // In the first pass 27 automatic backups are 7 over the limit: five are skipped, a00 and a01 go.
  // The second pass finds 25, again picks the five skipped ones, and must not take a02 in their
  // place.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    blockingWait(m_controller->enforceBackupRetention());
    for (const Row& row : unsafe) {
      EXPECT_TRUE(recordedIds().contains(row.id)) << row.id.toStdString();
      EXPECT_TRUE(fs::exists(row.folder + "/backup.json")) << row.id.toStdString();
    }
    EXPECT_FALSE(recordedIds().contains("a00"));
    EXPECT_FALSE(recordedIds().contains("a01"));
    EXPECT_TRUE(recordedIds().contains("a02"));
    EXPECT_EQ(recordedIds().size(), 25);
    EXPECT_FALSE(fs::exists(inPackage("backups/a00")));
    EXPECT_FALSE(fs::exists(inPackage("backups/a01")));
    EXPECT_EQ(backupsEntries().filter(".prune-"), QStringList{});
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"dotdot", "hidden", "linked"}));
  }
}

// A package copied or synced from elsewhere may hold a link where its
// backups folder should be: a prune writes no marker there, and the sweep of
// markers left by a killed prune deletes nothing there.
TEST_F(BackupPruneTest, ABackupsFolderThatIsALinkLeavesTheLinksTargetUntouched) {
  const QString outside = m_dir.path() + "/Documents";
  const std::pair<QString, QByteArray> kept[] = {
      {".prune-a00.json", R"({"backupId":"a00","relativePath":"backups/a00"})"},
      {"thesis.docx", "the user's thesis"},
  };
  const struct {
    const char* name;
    bool reconciles;  // else a retention pass
  } cases[] = {{"retention pass", false}, {"markers of a killed prune", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case afresh. QFile::remove takes away the link of the previous case, not the
    // folder behind it; in the first case there is nothing to remove.
    QDir(outside).removeRecursively();
    for (const auto& [name, content] : kept) writeTextFile(outside + "/" + name, content);
    QFile::remove(backupsFolder());
    ASSERT_TRUE(QFile::link(outside, backupsFolder()));
    // Kept in a location of the user's choosing, so the rows resolve.
    for (int i = 0; i < 21; ++i) {
      const QString id = QString("a%1").arg(i, 2, 10, QChar('0'));
      // 21 automatic backups make a00 surplus, so the retention pass has something to remove. Its
      // folder lies outside the linked one, which leaves the marker as the only thing that would
      // go through the link.
      addBackup(id, "automatic", i, m_dir.path() + "/external/" + id);
    }

    if (c.reconciles) {
      // The marker in the link's target is well formed and names a recorded backup, so a count of
      // 0 shows that it was not acted on through the link.
      EXPECT_EQ(blockingWait(m_controller->reconcileInterruptedPrunes()), 0);
    } else {
      // The pass must fail before it deletes: the marker comes first, so with no place to write it
      // the folder and the row of a00 stay, as checked below.
      const auto error = testing::thrownBy<FileSystemException>(
          [&] { blockingWait(m_controller->enforceBackupRetention()); });
      ASSERT_TRUE(error);
      EXPECT_EQ(error->operation(), QStringLiteral("Refused to follow a symbolic link inside the project"));
    }
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{".prune-a00.json", "thesis.docx"}));
    for (const auto& [name, content] : kept) EXPECT_EQ(readTextFile(outside + "/" + name), content);
    EXPECT_TRUE(fs::exists(m_dir.path() + "/external/a00/backup.json"));
    EXPECT_EQ(recordedIds().size(), 21);
    // Frees the ids, which the next case inserts again.
    m_database->execute("DELETE FROM project_backups");
  }
}

}  // namespace
}  // namespace zelk
