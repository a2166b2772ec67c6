#pragma once
// Lists every file of a package (links not followed) with its size and
// category. The walk runs on a worker.
#include "features/project_resilience/domain/project_storage_report.h"
#include "project_store/project_package/project_package.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectStorageAnalyzer {
 public:
  explicit ProjectStorageAnalyzer(ProjectPackage package);

  // An empty report when the package folder does not exist.
  QCoro::Task<ProjectStorageReport> analyze() const;
  // The same, for code already on a worker.
  ProjectStorageReport analyzeNow() const;
  // The walk itself over any folder: blocking; a missing folder gives an
  // empty report, other file-system errors raise a FileSystemException.
  static ProjectStorageReport analyzeFolder(const QString& root);

 private:
  ProjectPackage m_package;
};

}  // namespace zelk
