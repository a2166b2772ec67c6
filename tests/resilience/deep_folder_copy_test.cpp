// Copies out of a project holding a chain of folders deeper than a path can
// name and deeper than a process may hold descriptors: each copy ends,
// whole or with its reason, without a crash and without leaving a partial
// copy behind; and a chain deeper than the usual desktop limit of open
// files, though short enough for its paths, is backed up and exported whole
// under that limit.
#include "archive_fixtures.h"
#include "core/archive/portable_archive.h"
#include "core/errors.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "project_store/persistence/project_backup_service.h"
#include "support/async/blocking_wait.h"
#include "support/folder_chain.h"
#include "support/open_files_limit.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
#include <optional>

namespace zelk {
namespace {

using testing::blockingWait;

// The chains' thousands of folders are made and taken away on a memory file
// system where there is one: a disk mounted with online discard spends
// milliseconds on each folder removed, which a chain pays thousands of times.
QString fastTemporaryBase() {
  const QFileInfo memory(QStringLiteral("/dev/shm"));
  return memory.isDir() && memory.isWritable() ? memory.filePath() : QStringLiteral("/tmp");
}

// A short folder of its own: the copies' paths are as long as a path may be.
class ShortFolder {
 public:
  ShortFolder() {
    QByteArray pattern = QFile::encodeName(fastTemporaryBase()) + "/zd-XXXXXX";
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

  QTemporaryDir m_base{fastTemporaryBase() + "/zelk-deep-XXXXXX"};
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

// The export's staging copy, its checks and its archive walk the chain as
// deep as the project holds it; a file every hundred levels is enough to
// show each reaches the archive from wherever it lies.
TEST_F(DeepFolderCopy, AChainDeeperThanTheDesktopsLimitOfOpenFilesIsExportedWhole) {
  constexpr int kLevels = 2000;
  constexpr int kFileEvery = 100;
  ASSERT_TRUE(testing::makeFolderChain(m_chainTop, kLevels, kFileEvery));
  const QString temporary = m_short.path() + "/t";
  QDir().mkpath(temporary);

  const testing::OpenFilesLimit limit(1024);
  PortableProjectExporter::Exported exported;
  ASSERT_NO_THROW(exported = blockingWait(PortableProjectExporter(temporary).exportPortableWithReport(m_package)));
  EXPECT_EQ(exported.skippedLinks, QStringList());
  const PortableArchive archive = PortableArchive::open(exported.archive);
  for (int level = kFileEvery; level <= kLevels; level += kFileEvery) {
    const PortableArchiveEntry* entry = archive.findFile(QStringLiteral("assets/") + testing::folderChainFile(level));
    ASSERT_NE(entry, nullptr) << level;
    EXPECT_EQ(archive.read(*entry, 64), std::optional(QByteArray::number(level))) << level;
  }
  // The staging copy went with the export.
  EXPECT_EQ(entriesOf(temporary), QStringList());
}

}  // namespace
}  // namespace zelk
