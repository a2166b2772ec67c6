#include "features/project_resilience/application/portable_project_import_coordinator.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/domain/project_model.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/project_package/project_manifest.h"

#include <QFileInfo>

namespace zelk {

PortableProjectImportCoordinator::PortableProjectImportCoordinator(ProjectRegistryService& registry,
                                                                   PortableProjectImporter importer, const Clock& clock)
    : m_registry(registry), m_importer(std::move(importer)), m_clock(clock) {}

PortableProjectImportCoordinator::PortableProjectImportCoordinator(ProjectRegistryService& registry,
                                                                   PortableProjectImporter importer)
    : PortableProjectImportCoordinator(registry, std::move(importer), SystemClock::instance()) {}

QCoro::Task<ProjectPackage> PortableProjectImportCoordinator::importAndRegister(QString archiveFile,
                                                                                QString projectsFolder) const {
  const ProjectPackage package = co_await m_importer.importArchive(std::move(archiveFile), std::move(projectsFolder));
  std::exception_ptr failure;
  bool registered = false;
  try {
    const ProjectManifest manifest = ProjectManifest::fromJsonText(fs::readFile(package.manifestFile()));
    ProjectModel::Fields fields;
    fields.id = manifest.projectId();
    fields.name = manifest.name();
    fields.description = manifest.description();
    fields.createdAt = manifest.createdAt();
    fields.updatedAt = manifest.updatedAt();
    fields.lastOpenedAt = m_clock.nowUtc();
    fields.localPath = QFileInfo(package.root()).absoluteFilePath();
    fields.version = manifest.projectVersion();
    fields.tags = manifest.tags();
    co_await PortableProjectImporter::awaitRegistration(package);
    co_await m_registry.upsert(ProjectModel(std::move(fields)));
    registered = true;
    // The import has not succeeded while the package keeps its marker.
    PortableProjectImporter::finishImport(package);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Nobody has seen the copy yet: it leaves the list and the disk again;
    // a package the list still names stays where it is.
    bool listed = registered;
    if (registered) {
      try {
        co_await m_registry.remove(package.projectId());
        listed = false;
      } catch (...) {
      }
    }
    if (!listed) {
      try {
        co_await PortableProjectImporter::discard(package);
      } catch (const std::exception&) {
        // Left with its import marker free: the next registry load takes
        // it away.
      }
    }
    try {
      PortableProjectImporter::finishImport(package);
    } catch (const FileSystemException&) {
      // The failure that stopped the import is the one to report.
    }
    std::rethrow_exception(failure);
  }
  co_return package;
}

}  // namespace zelk
