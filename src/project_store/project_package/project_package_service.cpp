#include "project_store/project_package/project_package_service.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_lock.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_package_paths.h"

#include <QSet>

#include <mutex>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// What a creation leaves in a package besides its folders; the database's
// own companions count too, as SQLite may leave them, and the record of its
// log's owner (whole or half written) that its first session keeps.
const QStringList kCreationFiles = {ProjectPackage::kCreationMarkerName,
                                    QStringLiteral("manifest/project.json"),
                                    QStringLiteral("database/project.db"),
                                    QStringLiteral("database/project.db-journal"),
                                    QStringLiteral("database/project.db-wal"),
                                    QStringLiteral("database/project.db-shm"),
                                    QStringLiteral("database/project.db.log-owner"),
                                    QStringLiteral("database/project.db.log-owner.tmp")};

// Collects the package's entries relative to its root, links unfollowed.
// False when it holds anything but folders and regular files.
bool listPlainTree(const QString& folder, const QString& prefix, QStringList& folders, QStringList& files) {
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    const QString relative = prefix.isEmpty() ? entry.name : prefix + QLatin1Char('/') + entry.name;
    if (entry.kind == DirectEntry::Kind::folder) {
      folders.push_back(relative);
      if (!listPlainTree(entry.path, relative, folders, files)) return false;
    } else if (entry.kind == DirectEntry::Kind::file) {
      files.push_back(relative);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

const QStringList& ProjectPackageService::creationFolders() {
  static const QStringList folders = [] {
    const ProjectPackage package{QString(), QString()};
    const ProjectPackagePaths media(package);
    QStringList relative;
    for (const QString& path :
         {package.manifestDirectory(), package.databaseDirectory(), package.assetsDirectory(),
          package.cacheDirectory(), package.backupDirectory(), package.exportDirectory(), package.recoveryDirectory(),
          package.trashDirectory(), media.images(), media.references(), media.audio(), media.video(),
          media.generated(), media.attachments(), media.thumbnails(), media.waveforms(), media.previews()}) {
      relative.push_back(path.mid(1));  // the root is empty: drop the separator
    }
    return relative;
  }();
  return folders;
}

namespace {

// The projects whose creation runs in this process: until its marker is
// down, such a package is an empty folder, as a creation cut short at its
// first step leaves one.
struct CreationsAtWork {
  std::mutex mutex;
  QSet<QString> ids;
};

CreationsAtWork& creationsAtWork() {
  static CreationsAtWork creations;
  return creations;
}

class CreationAtWork {
 public:
  explicit CreationAtWork(QString id) : m_id(std::move(id)) {
    const std::lock_guard hold(creationsAtWork().mutex);
    creationsAtWork().ids.insert(m_id);
  }
  ~CreationAtWork() {
    const std::lock_guard hold(creationsAtWork().mutex);
    creationsAtWork().ids.remove(m_id);
  }
  CreationAtWork(const CreationAtWork&) = delete;
  CreationAtWork& operator=(const CreationAtWork&) = delete;

 private:
  QString m_id;
};

bool isAtWork(const QString& id) {
  const std::lock_guard hold(creationsAtWork().mutex);
  return creationsAtWork().ids.contains(id);
}

}  // namespace

bool ProjectPackageService::isUnfinishedCreation(const ProjectPackage& package) {
  if (isAtWork(package.projectId())) return false;
  try {
    QStringList folders;
    QStringList files;
    if (!listPlainTree(package.root(), QString(), folders, files)) return false;
    // Made by the first step and nothing else came after it.
    if (folders.isEmpty() && files.isEmpty()) return true;
    if (!files.contains(ProjectPackage::kCreationMarkerName)) return false;
    for (const QString& folder : folders) {
      if (!creationFolders().contains(folder)) return false;
    }
    for (const QString& file : files) {
      if (!kCreationFiles.contains(file)) return false;
    }
    // The marker may be cut short; when whole, it names this package.
    try {
      const QByteArray marker = fs::readFile(package.creationMarkerFile());
      if (ProjectManifest::fromJsonText(marker).projectId() != package.projectId()) return false;
    } catch (const FormatException&) {
    }
    // The manifest is written last: a whole one means the creation ended.
    if (files.contains(QStringLiteral("manifest/project.json"))) {
      try {
        parseJson(fs::readFile(package.manifestFile()));
        return false;
      } catch (const FormatException&) {
      }
    }
    return !FileLock::isHeld(package.creationMarkerFile());
  } catch (const FileSystemException&) {
    return false;
  }
}

void ProjectPackageService::removeUnfinishedCreation(const ProjectPackage& package) {
  for (const DirectEntry& entry : listDirectEntries(package.root())) {
    if (entry.name != ProjectPackage::kCreationMarkerName) fs::removeRecursive(entry.path);
  }
  fs::removeRecursive(package.creationMarkerFile());
  fs::removeRecursive(package.root());
}

ProjectPackageService::ProjectPackageService(QString projectsRoot, const Clock& clock, QString applicationVersion,
                                             DatabaseCreator createDatabase)
    : m_projectsRoot(std::move(projectsRoot)),
      m_clock(&clock),
      m_applicationVersion(std::move(applicationVersion)),
      m_createDatabase(createDatabase ? std::move(createDatabase) : DatabaseCreator(&createProjectDatabase)) {}

QCoro::Task<ProjectPackage> ProjectPackageService::create(QString description, QString name) const {
  const QString id = uuidV4();
  const ProjectPackage package(id, m_projectsRoot + QLatin1Char('/') + id + ProjectPackage::kSuffix);
  const DateTime now = m_clock->nowUtc();
  const ProjectManifest manifest({.projectId = id,
                                  .name = name,
                                  .description = description,
                                  .createdAt = now,
                                  .updatedAt = now,
                                  .applicationVersion = m_applicationVersion,
                                  .projectVersion = m_applicationVersion,
                                  .tags = {}});
  const QByteArray manifestText = manifest.toJsonText().toUtf8();

  // Each step waits for the disk (the marker, the names, the database, the
  // manifest): off the window's thread, in the same order.
  auto make = [package, projectsRoot = m_projectsRoot, manifestText, createDatabase = m_createDatabase] {
    try {
      fs::createDirectories(package.root());
      // The marker goes down first, durably, and stays locked while this
      // runs: a package that holds it and no manifest is a creation cut
      // short, which the next registry load removes; once the manifest is
      // written, the load admits a package that never got registered.
      const FileLock creating = FileLock::writeSynced(package.creationMarkerFile(), manifestText);
      fs::syncDirectory(package.root());
      fs::syncDirectory(projectsRoot);
      for (const QString& relative : creationFolders()) {
        fs::createDirectories(package.root() + QLatin1Char('/') + relative);
      }
      createDatabase(package.databaseFile());
      fs::writeFileSynced(package.manifestFile(), manifestText);
      fs::syncDirectory(package.manifestDirectory());
    } catch (...) {
      try {
        fs::removeRecursive(package.root());
      } catch (const std::exception&) {
      }
      throw;
    }
  };
  const CreationAtWork atWork(id);
  co_await async::runOnWorker(std::move(make));
  co_return package;
}

}  // namespace zelk
