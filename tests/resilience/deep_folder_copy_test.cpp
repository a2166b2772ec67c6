// Copies out of a project holding a chain of folders deeper than a path can
// name and deeper than a process may hold descriptors: each copy ends,
// whole or with its reason, without a crash and without leaving a partial
// copy behind; and a chain deeper than the usual desktop limit of open
// files, though short enough for its paths, is copied whole under that
// limit.
#include "archive_fixtures.h"
#include "core/errors.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "project_store/persistence/project_backup_service.h"
#include "support/async/blocking_wait.h"
#include "support/folder_chain.h"
#include "support/open_files_limit.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace zelk {
namespace {

using testing::blockingWait;

// A short folder of its own: the copies' paths are as long as a path may be.
class ShortFolder {
 public:
  ShortFolder() {
    QByteArray pattern = "/tmp/zd-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) m_path = QString::fromLatin1(pattern);
  }
  ~ShortFolder() {
    if (!m_path.isEmpty()) QDir(m_path).removeRecursively();
  }
  ShortFolder(const ShortFolder&) = delete;
  ShortFolder& operator=(const ShortFolder&) = delete;
  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

class DeepFolderCopy : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_short.path().isEmpty()); }
  void TearDown() override { testing::removeFolderChain(m_chainTop); }

  QStringList entriesOf(const QString& folder) const { return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden); }

  QTemporaryDir m_base;
  ShortFolder m_short;
  ProjectPackage m_package = testing::createProject(m_base.path() + "/projects", QStringLiteral("Deep"));
  QString m_chainTop = m_package.assetsDirectory();
};

// What a copy ended with: its error when it failed.
struct CopyRun {
  const char* name;
  std::function<void()> copy;
  // The copy's own folder, left empty by a copy that failed.
  QString folder;
};

TEST_F(DeepFolderCopy, AChainDeeperThanAPathEndsEachCopyWithItsReasonAndLeavesNothing) {
  ASSERT_TRUE(testing::makeFolderChain(m_chainTop, 30000, 1000));
  const QString backups = m_short.path() + "/b";
  const QString temporary = m_short.path() + "/t";
  QDir().mkpath(backups);
  QDir().mkpath(temporary);
  const CopyRun runs[] = {
      {"backup",
       [&] { blockingWait(ProjectBackupService().createWithReport(m_package, "manual", "Deep", backups)); },
       backups},
      {"portable export", [&] { blockingWait(PortableProjectExporter(temporary).exportPortable(m_package)); },
       temporary},
  };
  for (const CopyRun& run : runs) {
    SCOPED_TRACE(run.name);
    try {
      run.copy();
      ADD_FAILURE() << "a copy of a chain no path can name was said to be whole";
    } catch (const FileSystemException& error) {
      // The first folder whose path is too long to be made ends the copy.
      EXPECT_EQ(error.operation(), QStringLiteral("Cannot create directory")) << error.operation().toStdString();
      EXPECT_EQ(error.osMessage(), QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
    }
    EXPECT_EQ(entriesOf(run.folder), QStringList());
  }
  EXPECT_EQ(entriesOf(m_package.exportDirectory()), QStringList());
}

TEST_F(DeepFolderCopy, AChainDeeperThanTheDesktopsLimitOfOpenFilesIsBackedUpWhole) {
  constexpr int kLevels = 2000;
  ASSERT_TRUE(testing::makeFolderChain(m_chainTop, kLevels, 1));
  const QString deepest = QStringLiteral("assets/") + testing::folderChainFile(kLevels);
  const QString backups = m_short.path() + "/b";
  QDir().mkpath(backups);

  const testing::OpenFilesLimit limit(1024);
  ProjectBackupService::CreatedBackup backup;
  ASSERT_NO_THROW(backup = blockingWait(
                      ProjectBackupService().createWithReport(m_package, "manual", "Deep", backups)));
  EXPECT_EQ(testing::readTextFile(backup.folder + QLatin1Char('/') + deepest), QByteArray::number(kLevels));
  EXPECT_EQ(backup.skippedLinks, QStringList());
}

}  // namespace
}  // namespace zelk
