#pragma once
// Imports a portable archive and enters the new project into the registry;
// when the registration fails the new package is deleted again. The copy is
// not opened.
#include "features/project_resilience/application/portable_project_importer.h"
#include "project_store/project_package/project_package.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProjectRegistryService;

class PortableProjectImportCoordinator {
 public:
  // The registry and the clock must outlive the coordinator.
  PortableProjectImportCoordinator(ProjectRegistryService& registry, PortableProjectImporter importer,
                                   const Clock& clock);
  PortableProjectImportCoordinator(ProjectRegistryService& registry, PortableProjectImporter importer = PortableProjectImporter());

  QCoro::Task<ProjectPackage> importAndRegister(QString archiveFile, QString projectsFolder) const;

 private:
  ProjectRegistryService& m_registry;
  PortableProjectImporter m_importer;
  const Clock& m_clock;
};

}  // namespace zelk
