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
  const QString canonical = paths::canonicalize(root);
  for (const auto& [input, expected] : std::vector<std::pair<QString, QString>>{
           {"assets\\images\\a.png", "assets/images/a.png"}, {"a/../b.txt", "b.txt"}, {"./cache/x", "cache/x"}}) {
    EXPECT_EQ(package.resolve(input), canonical + "/" + expected) << input.toStdString();
  }

  QDir().mkpath(dir.filePath("outside"));
  QFile::link(dir.filePath("outside"), root + "/assets");
  for (const QString& input : {QStringLiteral("a/../../b.txt"), QStringLiteral(".."), QStringLiteral("/etc/passwd"),
                               QStringLiteral("C:\\x"), QStringLiteral("assets/stolen.txt")}) {
    try {
      package.resolve(input);
      ADD_FAILURE() << "resolved " << input.toStdString();
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.message(), "escapes package: " + input);
    }
  }
}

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
  EXPECT_EQ(tree(package.root()),
            (QStringList{"assets", "assets/attachments", "assets/audio", "assets/generated", "assets/images",
                         "assets/references", "assets/video", "backups", "cache", "cache/previews",
                         "cache/thumbnails", "cache/waveforms", "creation-in-progress.marker", "database",
                         "database/project.db", "database/project.db.log-owner", "exports", "manifest",
                         "manifest/project.json", "recovery", "trash"}));
  const QByteArray marker = readTextFile(package.creationMarkerFile());
  EXPECT_EQ(readTextFile(package.manifestFile()), marker);
  const ProjectManifest manifest = ProjectManifest::fromJsonText(marker);
  EXPECT_EQ(manifest.projectId(), package.projectId());
  EXPECT_EQ(manifest.name(), "Saga");
  EXPECT_EQ(manifest.createdAt(), clock.nowUtc());
  EXPECT_EQ(manifest.projectVersion(), "1.2.0-rc.1");
  EXPECT_FALSE(marker.endsWith('\n'));

  const ProjectPackage second = blockingWait(service.create(QString(), QStringLiteral("Saga")));
  EXPECT_NE(second.projectId(), package.projectId());
}

TEST(ProjectPackageService, FailedDatabaseCreationLeavesNoPackage) {
  QTemporaryDir dir;
  testing::FakeClock clock;
  const ProjectPackageService service(dir.path(), clock, ProjectPackageService::kApplicationVersion,
                                      [](const QString& file) {
                                        throw FileSystemException(FileSystemErrorKind::NoSpace, "Cannot write", file,
                                                                  "No space left on device");
                                      });
  EXPECT_THROW(blockingWait(service.create(QString(), QStringLiteral("Saga"))), FileSystemException);
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

}  // namespace
}  // namespace zelk
