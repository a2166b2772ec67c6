#pragma once
// Checks a package: a valid manifest, the asset files the database refers
// to, and the asset files nobody refers to. Read-only; the walk runs on a
// worker.
#include "features/project_resilience/domain/project_integrity_report.h"
#include "project_store/project_package/project_package.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectIntegrityService {
 public:
  explicit ProjectIntegrityService(ProjectPackage package);

  // `referencedPaths` are package-relative "/" paths. A stored path that
  // leaves the package counts as missing; it does not fail the scan.
  QCoro::Task<ProjectIntegrityReport> scan(bool databaseHealthy, int externalDependencyCount,
                                           QSet<QString> referencedPaths) const;

 private:
  ProjectPackage m_package;
};

}  // namespace zelk
