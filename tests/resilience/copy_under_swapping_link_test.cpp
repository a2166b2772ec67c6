// Copies out of a project while a folder inside it is swapped back and forth
// with a link to a folder outside: what a copy lists it must also be what it
// opens, so nothing of the outside folder ever reaches a backup or an
// archive, and every copy still completes.
#include "archive_fixtures.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "project_store/persistence/project_backup_service.h"
#include "support/async/blocking_wait.h"
#include "support/name_swapper.h"
#include "support/temp_folders.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::NameSwapper;
using testing::readTextFile;
using testing::writeTextFile;

const QByteArray kOutside = "OUTSIDE THE PACKAGE";

// Every file below `folder` (links not followed) whose name or bytes come
// from outside the package.
QStringList outsideFilesIn(const QString& folder) {
  QStringList found;
  QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    if (file.contains(QStringLiteral("secret")) || readTextFile(file).contains(kOutside)) found << file;
  }
  return found;
}

TEST(CopiesUnderASwappingLink, NoBackupOrPortableExportHoldsAFileFromOutside) {
  QTemporaryDir base;
  const ProjectPackage package = testing::createProject(base.path() + "/projects", QStringLiteral("Swapped"));
  const QString outside = base.path() + "/outside";
  for (int i = 0; i < 8; ++i) {
    writeTextFile(package.root() + QStringLiteral("/assets/shelf/book-%1.txt").arg(i), "inside");
    writeTextFile(outside + QStringLiteral("/book-%1.txt").arg(i), kOutside);
    writeTextFile(outside + QStringLiteral("/secret-%1.txt").arg(i), kOutside);
  }
  const QString swapped = package.root() + "/assets/shelf-swap";
  ASSERT_TRUE(QFile::link(outside, swapped));

  const struct {
    const char* name;
    std::function<QStringList()> copy;  // the files from outside in one copy
  } copies[] = {
      {"backup",
       [&] {
         const ProjectBackupService::CreatedBackup created =
             blockingWait(ProjectBackupService().createWithReport(package, "manual", "Manual UI backup"));
         return outsideFilesIn(created.folder);
       }},
      {"portable export",
       [&] {
         const QString archive =
             blockingWait(PortableProjectExporter(base.path() + "/tmp").exportPortable(package));
         QStringList found;
         const QByteArray names = testing::runTool("unzip", {"-Z1", archive}).output;
         if (names.contains("secret")) found << QString::fromUtf8(names);
         if (testing::runTool("unzip", {"-p", archive}).output.contains(kOutside)) found << archive;
         return found;
       }},
  };
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.name);
    const NameSwapper swapper(package.root() + "/assets/shelf", swapped);
    int runs = 0;
    while (runs < 10 || swapper.swaps() < 3000) {
      ++runs;
      QStringList found;
      ASSERT_NO_THROW(found = copy.copy());
      ASSERT_EQ(found, QStringList()) << "after " << runs << " copies and " << swapper.swaps() << " swaps";
    }
  }
  EXPECT_EQ(readTextFile(outside + "/book-0.txt"), kOutside);
}

}  // namespace
}  // namespace zelk
