#pragma once
// The resilience tools over one open project. Backup retention: after each
// backup made from the resilience centre, the surplus "automatic" and
// "manual" backups are removed, folder and row. Every removal is bracketed
// by a marker `backups/.prune-<backup id>.json`, so that one cut short by a
// crash is finished at the start of the next retention pass.
#include "core/project_package/project_package.h"
#include "features/project_resilience/domain/backup_retention_policy.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class ProjectResilienceController {
 public:
  static inline const QString kPruneMarkerPrefix = QStringLiteral(".prune-");
  static inline const QString kPruneMarkerSuffix = QStringLiteral(".json");

  // The database and the package are those of the open project; the
  // database must outlive every operation started here.
  ProjectResilienceController(ProjectDatabase& database, ProjectPackage package);

  // One retention pass: finishes interrupted removals, then removes the
  // backups beyond the policy's limits, oldest first. A row whose id holds a
  // path separator or whose relative path leaves the package is skipped and
  // kept. A failure ends the pass and propagates; the marker of the backup
  // being removed stays behind.
  QCoro::Task<void> enforceBackupRetention();
  // Repeats the removal named by each marker left in `backups/` and deletes
  // the marker; a damaged marker (or one whose relative path leaves the
  // package) is deleted without touching anything else.
  // Gives the number of markers handled.
  QCoro::Task<int> reconcileInterruptedPrunes();

 private:
  // None for a relative path that leaves the package.
  std::optional<QString> resolveRecordedPath(const QString& recordedPath) const;
  QCoro::Task<void> removeBackup(QString backupId, QString folder);

  ProjectDatabase& m_database;
  ProjectPackage m_package;
  BackupRetentionPolicy m_policy;
};

}  // namespace zelk
