#pragma once
#include "features/connectors/data/project_storage_report.h"

namespace zelk {

// Walks a package folder without following links and lists its files;
// folders and links are not listed. A missing folder gives an empty report;
// other errors of the file system throw FileSystemException. Blocking: run
// it on a worker.
class ProjectStorageAnalyzer {
 public:
  explicit ProjectStorageAnalyzer(QString packageRoot) : m_root(std::move(packageRoot)) {}
  ProjectStorageReport analyze() const;

 private:
  QString m_root;
};

}  // namespace zelk
