#pragma once
// What one resilience scan found; the resilience centre's views are drawn
// from it.
#include "database/project/tables/project_resilience.h"
#include "features/project_resilience/domain/project_integrity_report.h"
#include "features/project_resilience/domain/project_storage_report.h"

#include <QString>

#include <set>
#include <vector>

namespace zelk {

struct ProjectResilienceSnapshot {
  ProjectIntegrityReport integrity;
  ProjectStorageReport storage;
  // Recorded backups whose folder exists.
  int availableBackupCount = 0;
  // Readable trash records.
  int trashItemCount = 0;
  // Package-relative "/" paths of files under `assets/` nothing refers to.
  std::set<QString> orphanedAssetPaths;
  // This project's rows, newest first, whether or not their folder exists.
  std::vector<db::ProjectBackup> backups;
};

}  // namespace zelk
