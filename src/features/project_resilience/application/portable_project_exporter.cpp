#include "features/project_resilience/application/portable_project_exporter.h"

#include "core/archive/portable_archive.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_copy.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/sql/database_copy.h"
#include "database/sql/database_files.h"
#include "database/sql/database_log.h"
#include "database/sql/sql_errors.h"
#include "features/project_resilience/data/archive_integrity.h"
#include "features/project_resilience/data/file_tree_walk.h"
#include "features/project_resilience/domain/archive_manifest.h"
#include "features/project_resilience/domain/archive_secret_policy.h"
#include "project_store/persistence/disk_flush.h"
#include "project_store/persistence/restore_areas.h"
#include "project_store/project_package/project_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

namespace zelk {

namespace {

struct StagedFileStat {
  mode_t mode = 0;
  time_t modified = 0;
};

StagedFileStat statOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    throw FileSystemException::fromErrno(errno, QStringLiteral("Cannot read entry"), path);
  }
  return {info.st_mode, info.st_mtim.tv_sec};
}

void keepModificationTime(const QString& source, const QString& target) {
  struct stat info {};
  if (::stat(QFile::encodeName(source).constData(), &info) != 0) return;
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0);
}

// Copies one area of the package into the staging folder, walked by
// descriptor from the package's root (fs::listTreeInside), leaving out
// secret paths and every link, the area's own folder included, wherever it
// leads: a link is never followed, and one swapped in for a file or a
// folder after the listing is refused, not followed. The links go to
// `leftOut`, relative to the package.
// `databaseName`, when given, names the database in the area: its own files
// are left to copyDatabaseOver, which reads it through SQLite (a descriptor
// of them opened and closed here would drop the session's locks).
void copyArea(const QString& area, const QString& stagingPath, const QString& packageRoot, QStringList& leftOut,
              const QString& databaseName = {}) {
  const QString source = packageRoot + QLatin1Char('/') + area;
  const QString target = stagingPath + QLatin1Char('/') + area;
  if (!fs::isDirectory(source)) {
    throw FileSystemException(FileSystemErrorKind::NotFound, QStringLiteral("Cannot copy folder"), source, QString());
  }
  fs::createDirectories(target);
  const auto leaveOut = [&area, &leftOut](const QString& relative) {
    leftOut.push_back(relative.isEmpty() ? area : area + QLatin1Char('/') + relative);
  };
  fs::TreeListing listing;
  listing.onLink = leaveOut;
  listing.onFolder = [&target](const QString& relative) {
    // A folder that cannot be made ends the copy: what lies below would be
    // left out of an archive said to be whole.
    if (!ArchiveSecretPolicy::isSecretPath(relative)) fs::createDirectories(target + QLatin1Char('/') + relative);
  };
  listing.onFile = [&target, &leaveOut, &databaseName](const fs::ListedFile& file) {
    if (ArchiveSecretPolicy::isSecretPath(file.relative())) return;
    if (!databaseName.isEmpty() && sql::DatabaseFiles::isDatabaseOwnFile(databaseName, file.relative())) return;
    // Set-aside logs and what ties a log to this machine's file are no part
    // of the project.
    if (sql::isLogBookkeepingFile(paths::baseName(file.relative()))) return;
    struct stat info {};
    fs::ListedFile::Found found{};
    const int in = file.open(info, found);
    if (found == fs::ListedFile::Found::link) leaveOut(file.relative());
    if (in < 0) return;
    const QString copy = target + QLatin1Char('/') + file.relative();
    fs::createDirectories(paths::dirName(copy));
    fs::removeFileQuietly(copy);
    fs::copyOpenFileUnflushed(in, info, file.shownPath(), copy);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0);
  };
  fs::listTreeInside(packageRoot, source, listing);
}

// The database as one committed state, taken through SQLite: the UI thread
// may commit while the export runs. A journal beside it belongs to the live
// file, not to this copy. A file SQLite does not take for a database keeps
// its bytes.
void copyDatabaseOver(const QString& source, const QString& staged) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::removeRecursive(staged + QLatin1String(suffix));
  try {
    sql::copyDatabaseFile(source, staged);
  } catch (const sql::SqliteException& error) {
    if (error.resultCode() != SQLITE_NOTADB) throw;
    fs::removeRecursive(staged);
    fs::copyRecursive(source, staged);
  }
  keepModificationTime(source, staged);
}

class ZipWriter {
 public:
  // `openAs` names the file for the ZIP writer, `file` for people.
  ZipWriter(const QString& openAs, const QString& file) {
    int code = 0;
    m_handle = zip_open(QFile::encodeName(openAs).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (m_handle == nullptr) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      const QString reason = QString::fromUtf8(zip_error_strerror(&error));
      zip_error_fini(&error);
      throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot create archive"), file, reason);
    }
  }
  ~ZipWriter() {
    if (m_handle != nullptr) zip_discard(m_handle);
  }

  void addFolder(const QString& name, const QString& path) {
    const zip_int64_t index = zip_dir_add(m_handle, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (index < 0) fail(name);
    describe(static_cast<zip_uint64_t>(index), name, path);
  }

  void addFile(const QString& name, const QString& path) {
    zip_source_t* source = zip_source_file(m_handle, QFile::encodeName(path).constData(), 0, -1);
    if (source == nullptr) fail(name);
    const zip_int64_t index = zip_file_add(m_handle, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      fail(name);
    }
    describe(static_cast<zip_uint64_t>(index), name, path);
  }

  // Writes the archive; everything added so far is read here.
  void close(const QString& file) {
    if (zip_close(m_handle) != 0) {
      const QString reason = QString::fromUtf8(zip_strerror(m_handle));
      throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot write archive"), file, reason);
    }
    m_handle = nullptr;
  }

 private:
  void describe(zip_uint64_t index, const QString& name, const QString& path) {
    const StagedFileStat stat = statOf(path);
    if (zip_file_set_external_attributes(m_handle, index, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(stat.mode) << 16) != 0 ||
        zip_file_set_mtime(m_handle, index, stat.modified, 0) != 0) {
      fail(name);
    }
  }

  [[noreturn]] void fail(const QString& name) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot add archive entry"), name,
                              QString::fromUtf8(zip_strerror(m_handle)));
  }

  zip_t* m_handle = nullptr;
};

void writeZip(const QString& stagingFolder, const QString& openAs, const QString& file) {
  ZipWriter writer(openAs, file);
  FileTreeWalk walk{LinkFollowing::never, {}, {}};
  walk.onFolder = [&writer](const QString& relative, const QString& path) {
    writer.addFolder(relative + QLatin1Char('/'), path);
  };
  walkFiles(stagingFolder, walk,
            [&writer](const QString& relative, const QString& path) { writer.addFile(relative, path); });
  writer.close(file);
}

void checkWrittenArchive(const QString& file) {
  const PortableArchive archive = PortableArchive::open(file);
  if (archive.findFile(QStringLiteral("manifest/project.json")) == nullptr ||
      archive.findFile(QStringLiteral("database/project.db")) == nullptr || !ArchiveIntegrity::verify(archive)) {
    throw StateError(QStringLiteral("Portable archive verification failed"));
  }
}

PortableProjectExporter::Exported exportNow(const ProjectPackage& package, const QString& temporaryFolder) {
  const ProjectManifest manifest = ProjectManifest::fromJsonText(fs::readFile(package.manifestFile()));

  fs::createDirectories(temporaryFolder);
  QTemporaryDir staging(temporaryFolder + QLatin1Char('/') + PortableProjectExporter::kStagingPrefix +
                        QStringLiteral("XXXXXX"));
  if (!staging.isValid()) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot create staging folder"),
                              temporaryFolder, staging.errorString());
  }
  // The staging copy goes whichever way this ends, by descriptor: it is as
  // deep as the project, deeper than a removal by path holding a folder
  // open per level can take under the usual limit of open files.
  staging.setAutoRemove(false);
  const QString stagingPath = staging.path();
  const auto removeStaging = qScopeGuard([&] { fs::removeTreeInsideQuietly(temporaryFolder, stagingPath); });
  const QString root = package.root();
  QStringList leftOut;
  copyArea(QStringLiteral("manifest"), stagingPath, root, leftOut);
  const QString databaseArea = QStringLiteral("database");
  copyArea(databaseArea, stagingPath, root, leftOut, QFileInfo(package.databaseFile()).fileName());
  // Through a folder left out as a link, the database is not the project's
  // either; without it the archive fails its check below.
  if (!leftOut.contains(databaseArea)) {
    copyDatabaseOver(package.databaseFile(), stagingPath + QStringLiteral("/database/") +
                                                 QFileInfo(package.databaseFile()).fileName());
  }
  copyArea(QStringLiteral("assets"), stagingPath, root, leftOut);
  const QString workspaces = workspacesDirectoryOf(package);
  if (fs::isDirectory(workspaces)) copyArea(QStringLiteral("workspaces"), stagingPath, root, leftOut);
  leftOut.sort();

  ArchiveSecretPolicy::assertNoSecrets(stagingPath);
  const ArchiveManifest archiveManifest{package.projectId(), manifest.schemaVersion(),
                                        ArchiveIntegrity::computeDirectoryChecksum(stagingPath)};
  fs::writeFileSynced(stagingPath + QLatin1Char('/') + ArchiveIntegrity::kManifestEntry, archiveManifest.toJsonText());

  const QString exports = package.exportDirectory();
  // A link in the folder's place would take the archive out of the package.
  fs::createFoldersInside(package.root(), exports);
  const QString archive = exports + QLatin1Char('/') + package.projectId() + ProjectPackage::kSuffix;
  const QString temporary = archive + QStringLiteral(".tmp");
  try {
    {
      // Made in the exports folder as it was opened, never through a link
      // swapped in for it.
      const fs::HeldFolder folder(package.root(), exports);
      writeZip(stagingPath, folder.entryPath(paths::baseName(temporary)), temporary);
    }
    checkWrittenArchive(temporary);
    flushFile(temporary);
    fs::renameInside(package.root(), temporary, archive);
    flushFolder(exports);
  } catch (...) {
    try {
      fs::removeTreeInside(package.root(), temporary);
    } catch (const std::exception&) {
      // The export's own failure is the one to report.
    }
    throw;
  }
  return {archive, leftOut};
}

}  // namespace

void PortableProjectExporter::removeInterruptedExports(const ProjectPackage& package) {
  const QString temporary = package.projectId() + ProjectPackage::kSuffix + QStringLiteral(".tmp");
  fs::removeRegularFilesInside(package.root(), package.exportDirectory(), [&temporary](const QString& name) {
    return name == temporary || name.startsWith(temporary + QLatin1Char('.'));
  });
}

PortableProjectExporter::PortableProjectExporter(QString temporaryFolder)
    : m_temporaryFolder(temporaryFolder.isEmpty() ? QDir::tempPath() : std::move(temporaryFolder)) {}

QCoro::Task<QString> PortableProjectExporter::exportPortable(ProjectPackage package) const {
  const Exported exported = co_await exportPortableWithReport(std::move(package));
  co_return exported.archive;
}

QCoro::Task<PortableProjectExporter::Exported> PortableProjectExporter::exportPortableWithReport(
    ProjectPackage package) const {
  auto work = [package = std::move(package), temporaryFolder = m_temporaryFolder] {
    return exportNow(package, temporaryFolder);
  };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
