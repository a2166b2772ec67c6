#include "features/project_resilience/application/portable_project_import_coordinator.h"

#include "core/async/worker.h"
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
    co_await m_registry.upsert(ProjectModel(std::move(fields)));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto work = [root = package.root()] { fs::removeRecursive(root); };
    co_await async::runOnWorker(std::move(work));
    PortableProjectImporter::finishImport(package);
    std::rethrow_exception(failure);
  }
  PortableProjectImporter::finishImport(package);
  co_return package;
}

}  // namespace zelk
