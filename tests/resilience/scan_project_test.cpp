/*
 * Checks the services that read a project's folder (asset references, integrity, storage use,
 * trash records, backup identity and snapshots) against files written by hand into temporary
 * folders. The asset tests share a fixture whose rows name good, missing, escaping and outside
 * paths: the references are gathered from those rows, the integrity scan compares them with the
 * disk, and the files nobody refers to are moved to the trash. The other tests set up just the
 * files they need. Damaged input is met in two ways: trash records and backup identities that
 * cannot be read are passed over, while one malformed snapshot makes the whole listing throw.
 */
#include "archive_fixtures.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "features/project_resilience/application/orphaned_asset_service.h"
#include "features/project_resilience/application/project_integrity_service.h"
#include "features/project_resilience/application/project_storage_analyzer.h"
#include "features/project_resilience/application/project_version_control_service.h"
#include "features/project_resilience/data/backup_folder_identity.h"
#include "features/project_resilience/data/project_trash_records.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::writeTextFile;

// A QSet has no fixed order, so the paths are sorted before they are compared with a literal list.
QStringList sorted(const QSet<QString>& set) {
  QStringList list(set.begin(), set.end());
  list.sort();
  return list;
}

// A project whose assets table names files in every form the program has
// written or a damaged row may hold.
class ProjectScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_base.isValid());
    m_package = std::make_unique<ProjectPackage>(testing::createProject(m_base.path() + "/p", QStringLiteral("Dune")));
    const QString root = m_package->root();
    // Seven files: the first four are referenced, by a row or by lying in the poster folder of
    // asset a1, and the last three are not. The poster files hold only "data", so they must be
    // found by their place and not by their content.
    for (const char* file : {"assets/asset_thumbnails/a1_100.png", "assets/images/used.png",
                             "assets/asset_posters/a1/poster.json", "assets/asset_posters/a1/hero_200.png",
                             "assets/images/stray.png", "assets/old-notes.txt", "assets/folder/inside.txt"}) {
      writeTextFile(root + "/" + file, "data");
    }
    m_database = std::make_unique<ProjectDatabase>(m_package->databaseFile());
    const QString insert = QStringLiteral(
        "INSERT INTO assets (id, project_id, name, type, created_at, updated_at, thumbnail_path) "
        "VALUES (?, ?, 'x', 'prop', ?, ?, ?)");
    const DateTime at = DateTime::utcFromFields(2025, 1, 1);
    // Rows a1 to a7. The absolute path inside the package becomes relative and the backslashes
    // become slashes. The escaping, missing and folder paths are kept as they stand, and the last
    // two, outside the package or not under assets/, are dropped.
    const QStringList thumbnails = {root + "/assets/asset_thumbnails/a1_100.png",
                                    "assets\\images\\used.png",
                                    "assets/../../../etc/passwd",
                                    "assets/images/missing.png",
                                    "assets/folder",
                                    m_base.path() + "/elsewhere/x.png",
                                    "images/relative.png"};
    // Raised before use, so the first row is a1, the id that the poster folder is named after.
    int id = 0;
    for (const QString& thumbnail : thumbnails) {
      m_database->execute(insert, {QStringLiteral("a%1").arg(++id), m_package->projectId(), at, at, thumbnail});
    }
  }
  // Closes the database while its folder still exists; the temporary folder is removed later, when
  // the fixture is destroyed.
  void TearDown() override { m_database->close(); }

  // Declared first and so destroyed last, after the database and the package that point into it.
  QTemporaryDir m_base;
  std::unique_ptr<ProjectPackage> m_package;
  std::unique_ptr<ProjectDatabase> m_database;
};

TEST_F(ProjectScanTest, ReferencesCoverThumbnailsPostersAndBothSeparators) {
  const OrphanedAssetService service(*m_database, *m_package);
  // Seven references: five from the rows and two from a1's posters.
  EXPECT_EQ(sorted(blockingWait(service.referencedAssetPaths())),
            QStringList({"assets/../../../etc/passwd", "assets/asset_posters/a1/hero_200.png",
                         "assets/asset_posters/a1/poster.json", "assets/asset_thumbnails/a1_100.png", "assets/folder",
                         "assets/images/missing.png", "assets/images/used.png"}));
  // Seven files on disk less the four referenced ones leave three. The reference to assets/folder
  // does not cover the file inside it, so inside.txt counts as unreferenced.
  EXPECT_EQ(sorted(blockingWait(service.orphanedAssetPaths())),
            QStringList({"assets/folder/inside.txt", "assets/images/stray.png", "assets/old-notes.txt"}));
}

TEST_F(ProjectScanTest, IntegrityCountsADamagedRowAsMissingInsteadOfFailing) {
  // In the report below, the first 3 counts the references without a file, the 2 is the number
  // handed to the scan, and the last 3 counts the unreferenced files.
  const QSet<QString> referenced = blockingWait(OrphanedAssetService(*m_database, *m_package).referencedAssetPaths());
  const ProjectIntegrityService integrity(*m_package);
  // Escaping row, missing file and a folder are missing.
  EXPECT_EQ(blockingWait(integrity.scan(true, 2, referenced)), (ProjectIntegrityReport{true, true, 3, 2, 3}));

  // The manifest is cut off in the middle of its JSON and the assets folder is gone. The scan
  // still returns a report: all seven references are missing, and no files are left that could be
  // unreferenced.
  writeTextFile(m_package->manifestFile(), "{\"schemaVersion\":");
  fs::removeRecursive(m_package->assetsDirectory());
  EXPECT_EQ(blockingWait(integrity.scan(false, 0, referenced)), (ProjectIntegrityReport{false, false, 7, 0, 0}));
}

TEST_F(ProjectScanTest, MovingOrphansKeepsThumbnailsAndPosters) {
  const OrphanedAssetService service(*m_database, *m_package);
  EXPECT_EQ(blockingWait(service.moveOrphansToTrash()), 3);
  const QString root = m_package->root();
  for (const char* kept : {"assets/asset_thumbnails/a1_100.png", "assets/images/used.png",
                           "assets/asset_posters/a1/poster.json", "assets/asset_posters/a1/hero_200.png"}) {
    EXPECT_TRUE(QFile::exists(root + "/" + kept)) << kept;
  }
  // The order in which records are read is not part of the check, so the paths are collected and
  // sorted.
  QStringList moved;
  for (const TrashRecord& record : ProjectTrashRecords::read(*m_package)) {
    moved << record.originalPath;
    // A record is of use only if its trash path, resolved against the package, leads to the moved
    // file.
    EXPECT_TRUE(QFile::exists(m_package->resolve(record.trashPath)));
  }
  moved.sort();
  EXPECT_EQ(moved, QStringList({"assets/folder/inside.txt", "assets/images/stray.png", "assets/old-notes.txt"}));
  // A second look finds nothing, so the files moved to the trash are not counted as unreferenced
  // again.
  EXPECT_TRUE(blockingWait(service.orphanedAssetPaths()).isEmpty());
}

TEST(ProjectStorageTest, CategoriesFollowTheFirstTwoSegments) {
  struct Case {
    const char* path;
    ProjectStorageCategory category;
  };
  using C = ProjectStorageCategory;
  // The match is exact and minds case: project.db counts as database but its -wal and -shm
  // neighbours do not, and "Images" or "Cache" fall to other. Under assets/ the second segment
  // decides, so a file lying directly there is other too.
  const Case cases[] = {
      {"database/project.db", C::database},
      {"database/project.db-wal", C::other},
      {"database/project.db-shm", C::other},
      {"cache/a/b.bin", C::cache},
      {"backups/.prune-x.json", C::backup},
      {"exports/p.zelkproject", C::exported},
      {"manifest/project.json", C::other},
      {"trash/files/x.png", C::other},
      {"assets", C::other},
      {"assets/loose.png", C::other},
      {"assets/images/a.png", C::image},
      {"assets/Images/a.png", C::other},
      {"assets/references/r.pdf", C::reference},
      {"assets/audio/a.ogg", C::audio},
      {"assets/video/v.mp4", C::video},
      {"assets/generated/g.png", C::generated},
      {"Cache/x", C::other},
  };
  for (const Case& c : cases) EXPECT_EQ(storageCategoryOf(c.path), c.category) << c.path;
  // The name differs from the enumerator, since "export" is a reserved word in C++.
  EXPECT_EQ(storageCategoryName(C::exported), "export");
}

TEST(ProjectStorageTest, ReportTotalsAndLargestFiles) {
  QTemporaryDir base;
  // A package is only a name and a path here; no project is created, so the files below are the
  // whole content.
  const ProjectPackage package(QStringLiteral("p"), base.path() + "/p.zelkproject");
  writeTextFile(package.root() + "/assets/images/a.png", QByteArray(300, 'a'));
  writeTextFile(package.root() + "/assets/images/b.png", QByteArray(100, 'b'));
  writeTextFile(package.root() + "/database/project.db", QByteArray(200, 'd'));
  writeTextFile(package.root() + "/cache/c.bin", QByteArray(50, 'c'));
  // A link to the 300-byte image. If it were followed, the report would have five files and 950
  // bytes instead of four and 650.
  ASSERT_TRUE(QFile::link(package.root() + "/assets/images/a.png", package.root() + "/assets/images/link.png"));

  const ProjectStorageReport report = blockingWait(ProjectStorageAnalyzer(package).analyze());
  EXPECT_EQ(report.files.size(), 4u);
  EXPECT_EQ(report.totalBytes(), 650);
  // 300 and 100 bytes from the two images; a category without files, such as video below, gives 0.
  EXPECT_EQ(report.bytesFor(ProjectStorageCategory::image), 400);
  EXPECT_EQ(report.bytesFor(ProjectStorageCategory::database), 200);
  EXPECT_EQ(report.bytesFor(ProjectStorageCategory::video), 0);
  // Sorted by falling size: the 300-byte image comes first and the 50-byte cache file last.
  const std::vector<ProjectStorageFile> largest = report.largestFiles();
  EXPECT_EQ(largest.front().relativePath, "assets/images/a.png");
  EXPECT_EQ(largest.back().relativePath, "cache/c.bin");

  // A package folder that does not exist gives an empty report, not an error.
  EXPECT_TRUE(ProjectStorageAnalyzer(ProjectPackage("q", base.path() + "/missing")).analyzeNow().files.empty());
}

TEST(ProjectTrashRecordsTest, OnlyReadableRecordsInsideThePackageCount) {
  QTemporaryDir base;
  const ProjectPackage package(QStringLiteral("p"), base.path() + "/p.zelkproject");
  const auto record = [](const QString& original, const QString& trash) {
    return QStringLiteral(R"({"id":"t","originalPath":"%1","trashPath":"%2","deletedAt":"2025-05-06T07:08:09.000Z"})")
        .arg(original, trash)
        .toUtf8();
  };
  // The one record that counts. Each of the others has a single flaw: an absolute original path, a
  // trash path leading out of the package, no time, an unreadable time, broken JSON, another file
  // ending, or a place in a subfolder, which is not searched.
  writeTextFile(package.root() + "/trash/good.json", record("assets/a.png", "trash/files/good.png"));
  writeTextFile(package.root() + "/trash/absolute.json", record("/etc/passwd", "trash/files/x.png"));
  writeTextFile(package.root() + "/trash/escape.json", record("assets/a.png", "../../outside.png"));
  writeTextFile(package.root() + "/trash/no-time.json", R"({"originalPath":"a","trashPath":"b"})");
  writeTextFile(package.root() + "/trash/bad-time.json",
                R"({"originalPath":"a","trashPath":"b","deletedAt":"yesterday"})");
  writeTextFile(package.root() + "/trash/broken.json", "{");
  writeTextFile(package.root() + "/trash/other.txt", record("assets/b.png", "trash/files/b.png"));
  writeTextFile(package.root() + "/trash/nested/deep.json", record("assets/c.png", "trash/files/c.png"));

  const std::vector<TrashRecord> records = ProjectTrashRecords::read(package);
  ASSERT_EQ(records.size(), 1u);
  // The record keeps the path of its own JSON file along with the two paths and the time; the id
  // in the JSON is not part of it.
  EXPECT_EQ(records[0], (TrashRecord{package.root() + "/trash/good.json", "assets/a.png", "trash/files/good.png",
                                     DateTime::utcFromFields(2025, 5, 6, 7, 8, 9)}));
  EXPECT_TRUE(ProjectTrashRecords::read(ProjectPackage("q", base.path() + "/none")).empty());
}

TEST(BackupFolderIdentityTest, OnlyAFolderNamingTheBackupAndTheProjectIsIt) {
  QTemporaryDir base;
  // Both of the first two folders carry the backup id b1 and differ only in the project, so the id
  // alone cannot decide. A backup.json without a project is not given the benefit of the doubt.
  writeTextFile(base.path() + "/mine/backup.json", R"({"id":"b1","projectId":"copy","type":"manual"})");
  writeTextFile(base.path() + "/source/backup.json", R"({"id":"b1","projectId":"source","type":"manual"})");
  writeTextFile(base.path() + "/no-project/backup.json", R"({"id":"b1"})");
  writeTextFile(base.path() + "/broken/backup.json", "{");
  QDir().mkpath(base.path() + "/empty");
  struct Case {
    const char* folder;
    bool belongs;
  };
  // Broken JSON, a folder without backup.json and a folder that does not exist are answered with
  // false, so callers need not catch anything.
  for (const Case& c : {Case{"mine", true}, Case{"source", false}, Case{"no-project", false}, Case{"broken", false},
                        Case{"empty", false}, Case{"missing", false}}) {
    EXPECT_EQ(BackupFolderIdentity::belongsTo(base.path() + "/" + c.folder, "b1", "copy"), c.belongs) << c.folder;
  }
}

TEST(ProjectVersionControlTest, ListsSnapshotsNewestFirstAndFailsOnAMalformedOne) {
  QTemporaryDir base;
  const ProjectPackage package(QStringLiteral("p"), base.path() + "/p.zelkproject");
  const ProjectVersionControlService service(package);
  // Nothing has been written yet, so a missing .versions folder means no snapshots rather than a
  // failure.
  EXPECT_TRUE(blockingWait(service.listSnapshots()).empty());

  // %1 stands twice in the text and both are filled with the id, so s2 gets the label "L s2".
  const auto snapshot = [](const char* id, const char* createdAt) {
    return QStringLiteral(R"({"id":"%1","projectId":"p","label":"L %1","assetType":"character","assetId":"c1",)"
                          R"("createdAt":"%2","data":{"name":"Ana"}})")
        .arg(id, createdAt)
        .toUtf8();
  };
  writeTextFile(package.root() + "/.versions/old.json", snapshot("s1", "2025-01-01T00:00:00.000Z"));
  writeTextFile(package.root() + "/.versions/new.json", snapshot("s2", "2025-06-01T00:00:00.000Z"));
  writeTextFile(package.root() + "/.versions/notes.txt", "ignored");
  // A folder whose name ends in .json: the ending alone does not make it a snapshot, and reading
  // it must not fail the listing.
  QDir().mkpath(package.root() + "/.versions/folder.json");
  const std::vector<ProjectSnapshot> snapshots = blockingWait(service.listSnapshots());
  ASSERT_EQ(snapshots.size(), 2u);
  // The June snapshot comes before the January one. The "data" object is not part of the listed
  // entry, though the cases below show that it must be there.
  EXPECT_EQ(snapshots[0], (ProjectSnapshot{"s2", "L s2", "character", "c1", DateTime::utcFromFields(2025, 6, 1)}));
  EXPECT_EQ(snapshots[1].id, "s1");

  // In turn: no data, data that is a list instead of an object, and no projectId.
  for (const QByteArray& broken : {QByteArray(R"({"id":"s3","projectId":"p","label":"l","assetType":"character",)"
                                              R"("assetId":"c1","createdAt":"2025-01-01T00:00:00Z"})"),
                                   QByteArray(R"({"id":"s3","projectId":"p","label":"l","assetType":"character",)"
                                              R"("assetId":"c1","createdAt":"2025-01-01T00:00:00Z","data":[]})"),
                                   QByteArray(R"({"id":"s3","label":"l","assetType":"character",)"
                                              R"("assetId":"c1","createdAt":"2025-01-01T00:00:00Z","data":{}})")}) {
    // The same file is overwritten each time, so one malformed snapshot lies beside the two good
    // ones, and that is enough to fail the whole listing.
    writeTextFile(package.root() + "/.versions/broken.json", broken);
    EXPECT_THROW(blockingWait(service.listSnapshots()), FormatException) << broken.toStdString();
  }
}

}  // namespace
}  // namespace zelk
