#pragma once
// Checks, before the project is closed, that a backup can be restored by
// this version of the application. Reads two schema versions; writes
// nothing.
#include "features/project_resilience/domain/restore_preview_report.h"
#include "project_store/project_package/project_package.h"

#include <QString>

namespace zelk {

class ProjectBackupRestorePreview {
 public:
  // StateError "Backup is incomplete: manifest or database missing" when the
  // folder lacks `project.json` or `project.db`, and "Backup database has no
  // readable schema version" when the copy's version cannot be read.
  static RestorePreviewReport compute(const QString& backupFolder, const ProjectPackage& package);
};

}  // namespace zelk
