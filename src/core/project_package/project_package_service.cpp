/*
 * Builds a new project package on disk and undoes it if a step fails. Everything that needs no
 * disk access (id, paths, timestamps, manifest text) is prepared first. Then come the folders, the
 * creation marker, the database and the manifest, in that order. A failure in any of these steps
 * removes the package folder and passes the error on.
 */
#include "core/project_package/project_package_service.h"

#include "core/crypto/crypto.h"
#include "core/platform/file_system.h"
#include "core/project_package/project_manifest.h"
#include "core/project_package/project_package_paths.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"

namespace zelk {

// The clock is kept as a pointer, so it must outlive the service. An empty createDatabase is
// replaced here, which lets create call the member without a check.
ProjectPackageService::ProjectPackageService(QString projectsRoot, const Clock& clock, QString applicationVersion,
                                             DatabaseCreator createDatabase)
    : m_projectsRoot(std::move(projectsRoot)),
      m_clock(&clock),
      m_applicationVersion(std::move(applicationVersion)),
      m_createDatabase(createDatabase ? std::move(createDatabase) : DatabaseCreator(&createProjectDatabase)) {}

QCoro::Task<ProjectPackage> ProjectPackageService::create(QString description, QString name) const {
  const QString id = uuidV4();
  // The folder is named after the fresh id and not after the project name, so two projects may
  // share a name, and the name needs no escaping for the file system.
  const ProjectPackage package(id, m_projectsRoot + QLatin1Char('/') + id + ProjectPackage::kSuffix);
  // One reading of the clock serves both timestamps, so createdAt equals updatedAt in a new
  // project.
  const DateTime now = m_clock->nowUtc();
  const ProjectManifest manifest({.projectId = id,
                                  .name = name,
                                  .description = description,
                                  .createdAt = now,
                                  .updatedAt = now,
                                  .applicationVersion = m_applicationVersion,
                                  .projectVersion = m_applicationVersion,
                                  .tags = {}});
  // Made once, since the marker and the manifest file receive the same bytes.
  const QByteArray manifestText = manifest.toJsonText().toUtf8();
  const ProjectPackagePaths media(package);

  try {
    for (const QString& folder :
         {package.root(), package.manifestDirectory(), package.databaseDirectory(), package.assetsDirectory(),
          package.cacheDirectory(), package.backupDirectory(), package.exportDirectory(), package.recoveryDirectory(),
          package.trashDirectory(), media.images(), media.references(), media.audio(), media.video(),
          media.generated(), media.attachments(), media.thumbnails(), media.waveforms(), media.previews()}) {
      fs::createDirectories(folder);
    }
    // The marker goes down first and durably: if the process ends before
    // the project is registered, the next registry load admits the package.
    fs::writeFileSynced(package.creationMarkerFile(), manifestText);
    m_createDatabase(package.databaseFile());
    // Written last, so a package whose database could not be created never gets a manifest file.
    fs::writeFileSynced(package.manifestFile(), manifestText);
  } catch (...) {
    try {
      // An error during the clean-up is swallowed so that the rethrow below still raises the one
      // that stopped the creation.
      fs::removeRecursive(package.root());
    } catch (const std::exception&) {
    }
    throw;
  }
  co_return package;
}

}  // namespace zelk
