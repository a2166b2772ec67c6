// Logs set aside beside the database, their list and the record that ties a
// log to this machine's file stay out of a portable archive; the database
// itself goes in.
#include "archive_fixtures.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::writeTextFile;

TEST(SetAsideLogExportTest, ExportLeavesSetAsideLogsAndTheirBookkeepingOut) {
  QTemporaryDir base;
  const ProjectPackage package = testing::createProject(base.path() + "/projects", QStringLiteral("Vault"));
  const QString database = package.databaseFile();
  writeTextFile(database + "-wal.unfitting-1766000000000000", "a log of another copy");
  writeTextFile(database + "-wal.set-aside-1766000000000001", "a log of a damaged file");
  writeTextFile(database + "-journal.set-aside-1766000000000002", "a journal of a damaged file");
  writeTextFile(database + ".set-aside-logs", "[]\n");
  writeTextFile(package.root() + "/database/notes.txt", "kept");
  const PortableProjectExporter exporter(base.path() + "/tmp");
  const QString archive = testing::blockingWait(exporter.exportPortable(package));
  const QString listing = QString::fromUtf8(testing::runTool("unzip", {"-Z1", archive}).output);
  EXPECT_TRUE(listing.contains("database/project.db\n")) << listing.toStdString();
  EXPECT_TRUE(listing.contains("database/notes.txt\n")) << listing.toStdString();
  for (const char* left : {"unfitting", "set-aside", "log-owner", "-wal", "-journal"}) {
    EXPECT_FALSE(listing.contains(QLatin1String(left))) << left << "\n" << listing.toStdString();
  }
}

}  // namespace
}  // namespace zelk
