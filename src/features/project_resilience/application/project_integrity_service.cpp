/*
 * Builds one report from two opposite lookups: referenced paths are sought on disk to count the
 * missing ones, and files found under the assets folder are sought among the references to count
 * the orphans. Database health and the dependency count come from the caller and pass through
 * unchanged.
 */
#include "features/project_resilience/application/project_integrity_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "features/project_resilience/data/file_tree_walk.h"
#include "project_store/project_package/project_manifest.h"

#include <QFileInfo>

namespace zelk {

namespace {

bool manifestIsValid(const ProjectPackage& package) {
  // The parsed manifest is dropped; only whether a ZelkException comes out decides the result.
  try {
    ProjectManifest::fromJsonText(fs::readFile(package.manifestFile()));
    return true;
  } catch (const ZelkException&) {
    return false;
  }
}

// A stored path that leaves the package names no file of it.
bool fileExistsInside(const ProjectPackage& package, const QString& relativePath) {
  try {
    // A folder at the stored path counts as missing too.
    return QFileInfo(package.resolve(relativePath)).isFile();
  } catch (const PathEscapeException&) {
    return false;
  }
}

ProjectIntegrityReport scanNow(const ProjectPackage& package, bool databaseHealthy, int externalDependencyCount,
                               const QSet<QString>& referencedPaths) {
  ProjectIntegrityReport report;
  report.manifestValid = manifestIsValid(package);
  report.databaseHealthy = databaseHealthy;
  report.externalDependencyCount = externalDependencyCount;
  for (const QString& path : referencedPaths) {
    if (!fileExistsInside(package, path)) ++report.missingFileCount;
  }
  walkFiles(package.assetsDirectory(), {LinkFollowing::never, {}, {}},
            [&report, &referencedPaths](const QString& relative, const QString&) {
              // The walk gives paths relative to the assets folder, references start at the
              // package: `img/a.png` is looked up as `assets/img/a.png`. The match is by exact
              // text, case included.
              if (!referencedPaths.contains(QStringLiteral("assets/") + relative)) ++report.orphanFileCount;
            });
  return report;
}

}  // namespace

ProjectIntegrityService::ProjectIntegrityService(ProjectPackage package) : m_package(std::move(package)) {}

QCoro::Task<ProjectIntegrityReport> ProjectIntegrityService::scan(bool databaseHealthy, int externalDependencyCount,
                                                                  QSet<QString> referencedPaths) const {
  // Captures copies and not `this`, so the worker does not depend on the service staying alive.
  auto work = [package = m_package, databaseHealthy, externalDependencyCount,
               referenced = std::move(referencedPaths)] {
    return scanNow(package, databaseHealthy, externalDependencyCount, referenced);
  };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
