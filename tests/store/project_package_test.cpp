/*
 * Checks which paths a project package hands out and what its service puts on disk. resolve
 * accepts relative paths that stay inside the package and throws for others. locateStored is the
 * lenient counterpart: it moves a path written at an earlier place under the present root, returns
 * a foreign path as written, and gives nothing for one that is blank or leaves the package. Paths
 * inside come back under the canonical root, and a link that leads out counts as leaving. The
 * service tests compare the created tree and check that a failed creation leaves nothing behind.
 */
#include "core/errors.h"
#include "core/platform/paths.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_package.h"
#include "project_store/project_package/project_package_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;

TEST(ProjectPackage, ResolvesStoredPathsInsideThePackageOnly) {
  QTemporaryDir dir;
  const QString root = dir.filePath("p.zelkproject");
  QDir().mkpath(root);
  const ProjectPackage package(QStringLiteral("p"), root);
  // The temporary folder may itself lie behind a link, so the expected paths are built from the
  // canonical root.
  const QString canonical = paths::canonicalize(root);
  // None of these files exist; resolve works on the path alone. Backslashes count as separators
  // and dot parts are folded, so "a/../b.txt" gives b.txt although there is no folder a.
  for (const auto& [input, expected] : std::vector<std::pair<QString, QString>>{
           {"assets\\images\\a.png", "assets/images/a.png"}, {"a/../b.txt", "b.txt"}, {"./cache/x", "cache/x"}}) {
    EXPECT_EQ(package.resolve(input), canonical + "/" + expected) << input.toStdString();
  }

  QDir().mkpath(dir.filePath("outside"));
  // Has to come after the loop above, because from here on "assets/images/a.png" would leave the
  // package as well. "assets/stolen.txt" looks like an inside path and is caught only by following
  // the link.
  QFile::link(dir.filePath("outside"), root + "/assets");
  for (const QString& input : {QStringLiteral("a/../../b.txt"), QStringLiteral(".."), QStringLiteral("/etc/passwd"),
                               QStringLiteral("C:\\x"), QStringLiteral("assets/stolen.txt")}) {
    try {
      package.resolve(input);
      // Records the miss and lets the remaining inputs run, where FAIL would return from the test.
      ADD_FAILURE() << "resolved " << input.toStdString();
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.message(), "escapes package: " + input);
    }
  }
}

// A stored path names a file as it was when written; the package may since
// have moved, been restored elsewhere or copied to another machine.
TEST(ProjectPackage, AStoredPathInsideThePackageFollowsItAndOneOutsideStaysAsWritten) {
  QTemporaryDir dir;
  // The id contains letters so that the "7F0C" case can differ from it by case alone.
  const QString id = QStringLiteral("7f0c");
  const QString root = dir.filePath(id + ".zelkproject");
  QDir().mkpath(root + "/assets/asset_thumbnails");
  QDir().mkpath(root + "/assets/faction_images");
  // This package holds a1_5.png but no a1_6.png, which decides the /x/Saga cases: a path through a
  // folder of another name is moved here only if this package has that file.
  testing::writeTextFile(root + "/assets/asset_thumbnails/a1_5.png", "own");
  QDir().mkpath(dir.filePath("outside"));
  QFile::link(dir.filePath("outside"), root + "/assets/linked");
  // A second folder with the package's own name, holding a real file. A stored path to that file
  // must stay as written, while the /old and /home/old paths, where nothing exists, are moved to
  // this package.
  QDir().mkpath(dir.filePath("outside/7f0c.zelkproject"));
  testing::writeTextFile(dir.filePath("outside/7f0c.zelkproject/flag.png"), "theirs");
  const ProjectPackage package(id, root);
  const QString here = paths::canonicalize(root);
  // For "/old/7f0c.zelkproject/assets/era_images/e9.png" the part after the package's folder name,
  // assets/era_images/e9.png, is put under the present root, whether or not the file exists. The
  // folder name has to match in case. The part that is carried over is held to the same limits as
  // a relative path, so ".." or a link that leads out gives nullopt.
  const struct {
    const char* name;
    QString stored;
    std::optional<QString> found;
  } cases[] = {
      {"empty", "", std::nullopt},
      {"blank", "  ", std::nullopt},
      {"relative", "assets/faction_images/f1.png", here + "/assets/faction_images/f1.png"},
      {"relative, leaving", "../x.png", std::nullopt},
      {"the earlier place", "/home/old/Projects/7f0c.zelkproject/assets/faction_images/f1.png",
       here + "/assets/faction_images/f1.png"},
      {"the earlier place, file not there either", "/old/7f0c.zelkproject/assets/era_images/e9.png",
       here + "/assets/era_images/e9.png"},
      {"written on Windows", "C:\\Users\\ana\\Zelk\\7f0c.zelkproject\\assets\\asset_thumbnails\\a1_5.png",
       here + "/assets/asset_thumbnails/a1_5.png"},
      {"the place it is now", root + "/assets/asset_thumbnails/a1_5.png", here + "/assets/asset_thumbnails/a1_5.png"},
      {"leaving through ..", "/old/7f0c.zelkproject/assets/../../etc/passwd", std::nullopt},
      {"leaving through a link", "/old/7f0c.zelkproject/assets/linked/x.png", std::nullopt},
      {"another case of the name", "/old/7F0C.zelkproject/assets/faction_images/f1.png",
       "/old/7F0C.zelkproject/assets/faction_images/f1.png"},
      {"outside any package", "/home/ana/Pictures/flag.png", "/home/ana/Pictures/flag.png"},
      {"a folder outside of the package's name, its file there", dir.filePath("outside/7f0c.zelkproject/flag.png"),
       dir.filePath("outside/7f0c.zelkproject/flag.png")},
      {"another package's file this one lacks", "/x/Saga/assets/asset_thumbnails/a1_6.png",
       "/x/Saga/assets/asset_thumbnails/a1_6.png"},
      {"a package of another name holding this one's file", "/x/Saga/assets/asset_thumbnails/a1_5.png",
       here + "/assets/asset_thumbnails/a1_5.png"},
      {"another package's folder, not a file", "/x/Saga/assets/asset_thumbnails", "/x/Saga/assets/asset_thumbnails"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(package.locateStored(c.stored), c.found);
  }
  // A package found by its folder alone, as a screen given only the root
  // knows it.
  EXPECT_EQ(ProjectPackage(QString(), root).locateStored("/old/7f0c.zelkproject/assets/faction_images/f1.png"),
            here + "/assets/faction_images/f1.png");
}

// Sorted because QDirIterator promises no order, and relative so that the list does not depend on
// the temporary folder. Hidden entries are listed too, so a stray dot file would fail the
// comparison.
QStringList tree(const QString& root) {
  QStringList entries;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) entries.push_back(QDir(root).relativeFilePath(it.next()));
  entries.sort();
  return entries;
}

TEST(ProjectPackageService, CreatesTheFullPackageWithMarkerAndManifest) {
  QTemporaryDir dir;
  testing::FakeClock clock;
  const ProjectPackageService service(dir.path(), clock);
  const ProjectPackage package = blockingWait(service.create(QStringLiteral("Beschreibung"), QStringLiteral("Saga")));
  EXPECT_EQ(package.root(), dir.filePath(package.projectId() + ".zelkproject"));
  // The marker belongs to the expected tree: create returns with it still in place.
  EXPECT_EQ(tree(package.root()),
            (QStringList{"assets", "assets/attachments", "assets/audio", "assets/generated", "assets/images",
                         "assets/references", "assets/video", "backups", "cache", "cache/previews",
                         "cache/thumbnails", "cache/waveforms", "creation-in-progress.marker", "database",
                         "database/project.db", "database/project.db.log-owner", "exports", "manifest",
                         "manifest/project.json", "recovery", "trash"}));
  // Marker and manifest hold the same bytes, so the marker can be parsed as a manifest below.
  const QByteArray marker = readTextFile(package.creationMarkerFile());
  EXPECT_EQ(readTextFile(package.manifestFile()), marker);
  const ProjectManifest manifest = ProjectManifest::fromJsonText(marker);
  EXPECT_EQ(manifest.projectId(), package.projectId());
  EXPECT_EQ(manifest.name(), "Saga");
  EXPECT_EQ(manifest.createdAt(), clock.nowUtc());
  EXPECT_EQ(manifest.projectVersion(), "1.2.0-rc.1");
  EXPECT_FALSE(marker.endsWith('\n'));

  // The folder is named after the id, not the name, so two projects called "Saga" can stand side
  // by side.
  const ProjectPackage second = blockingWait(service.create(QString(), QStringLiteral("Saga")));
  EXPECT_NE(second.projectId(), package.projectId());
}

TEST(ProjectPackageService, FailedDatabaseCreationLeavesNoPackage) {
  QTemporaryDir dir;
  testing::FakeClock clock;
  // The last argument takes the place of the step that creates the database. Throwing from it acts
  // out a full disk in the middle of a creation.
  const ProjectPackageService service(dir.path(), clock, ProjectPackageService::kApplicationVersion,
                                      [](const QString& file) {
                                        throw FileSystemException(FileSystemErrorKind::NoSpace, "Cannot write", file,
                                                                  "No space left on device");
                                      });
  EXPECT_THROW(blockingWait(service.create(QString(), QStringLiteral("Saga"))), FileSystemException);
  // Hidden entries count as well, so a leftover dot folder would fail the test too.
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

}  // namespace
}  // namespace zelk
