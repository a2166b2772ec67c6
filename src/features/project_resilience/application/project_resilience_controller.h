#pragma once
// The resilience tools over one open project: the scan behind the resilience
// centre, backups on demand with retention, restore of a recorded backup,
// the project trash, the cache, the portable export and moving orphaned
// asset files to the trash. Built for one action and dropped; everything it
// knows is read from the package and the database at the time of the call.
//
// Backup retention: after each backup made here, the surplus "automatic"
// and "manual" backups are removed, folder and row. Every removal is
// bracketed by a marker `backups/.prune-<backup id>.json`, so that one cut
// short by a crash is finished at the start of the next retention pass.
#include "database/project/project_database_handle.h"
#include "database/project/tables/project_resilience.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/project_resilience/domain/backup_retention_policy.h"
#include "features/project_resilience/domain/project_resilience_snapshot.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/project_open_mode.h"
#include "project_store/project_package/project_package.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;
class ProjectSession;

class ProjectResilienceController {
 public:
  static inline const QString kPruneMarkerPrefix = QStringLiteral(".prune-");
  static inline const QString kPruneMarkerSuffix = QStringLiteral(".json");
  static inline const QString kManualBackupNote = QStringLiteral("Manual UI backup");

  // Over the open session, which it keeps alive for its own life. The
  // session may have been closed since (a restore runs on a closed one);
  // then only restoreBackup makes sense.
  explicit ProjectResilienceController(std::shared_ptr<ProjectSession> session, BackupRetentionPolicy policy = {});
  // The database and the package are those of an open project; the
  // database must outlive every operation started here.
  ProjectResilienceController(ProjectDatabase& database, ProjectPackage package,
                              ProjectOpenMode mode = ProjectOpenMode::readWrite);

  // Reads only. A stored path that leaves the package counts as missing and
  // a backup row whose path leaves it as unavailable; neither fails the scan.
  QCoro::Task<ProjectResilienceSnapshot> scan();
  // The folder of the new backup, recorded as a "manual" row, and the links
  // left out of it; a retention pass follows. The session's editors save
  // first; one that cannot stops the backup with its reason. A failure after the copy
  // leaves the folder without a row.
  QCoro::Task<ProjectBackupService::CreatedBackup> createBackup();
  // Restores the row's folder over the live package; the project must be
  // closed (the restore flow does that).
  QCoro::Task<void> restoreBackup(db::ProjectBackup backup);
  // Moves the newest trashed file back. False when there is none or its
  // file is gone (older records are not tried). A file that has appeared at
  // its original place is never replaced: that fails.
  QCoro::Task<bool> restoreLatestTrash();
  // Deletes `trash/` and makes it again empty; gives the number of readable
  // records that went with it.
  QCoro::Task<int> emptyTrash();
  // Empties `cache/` and every `cache_entries` row.
  QCoro::Task<void> clearCache();
  // Writes the portable archive into `exports/` and gives its path and the
  // links it left out; allowed on a read-only session. The editors save
  // first, as for a backup.
  QCoro::Task<PortableProjectExporter::Exported> exportPortable();
  // Moves every orphaned asset file to the trash; gives how many moved.
  QCoro::Task<int> moveOrphansToTrash();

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
  void requireWritable() const;
  QCoro::Task<void> flushEdits() const;
  // None for a relative path that leaves the package.
  std::optional<QString> resolveRecordedPath(const QString& recordedPath) const;
  QCoro::Task<void> removeBackup(QString backupId, QString folder);

  std::shared_ptr<ProjectSession> m_session;
  ProjectDatabaseHandle m_database;
  ProjectPackage m_package;
  ProjectOpenMode m_mode;
  BackupRetentionPolicy m_policy;
};

}  // namespace zelk
