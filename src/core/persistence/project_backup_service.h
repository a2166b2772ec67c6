#pragma once
// Backups of a package's payload (manifest, database, assets, workspaces)
// with a SHA-256 of every copied file in `backup.json`, and restores that
// verify a backup first, keep an emergency backup of the live project,
// swap staged copies in under the restore staging journal and put the live
// project back when a swap fails. A restore runs while the project is
// closed. Copying and hashing run on a worker.
#include "core/persistence/backup_exceptions.h"
#include "core/project_package/project_package.h"

#include <QString>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;

class ProjectBackupService {
 public:
  static inline const QString kMetadataFile = QStringLiteral("backup.json");
  static inline const QString kEmergencyNote = QStringLiteral("Emergency backup before restore");

  // Moves one staged entity into its live place; tests replace it to make a
  // swap fail. Runs on the worker.
  using Placement = std::function<void(const QString& live, const QString& staged)>;

  ProjectBackupService();
  explicit ProjectBackupService(const Clock& clock, Placement placement = {});

  // Copies the payload into `<destination root>/<new uuid>/` (default root:
  // the package's `backups` folder) and returns that folder. A failure
  // leaves a folder without `backup.json`, which is never restored.
  QCoro::Task<QString> create(ProjectPackage package, QString type, QString note,
                              std::optional<QString> destinationRoot = std::nullopt) const;
  // Throws BackupIntegrityException (project untouched), the swap's error
  // (project put back) or BackupRollbackException (put back in part).
  QCoro::Task<void> restore(QString backupFolder, ProjectPackage package) const;
  QCoro::Task<void> restoreWithRollback(QString backupFolder, QString emergencyFolder, ProjectPackage package) const;

  // Runs the given actions in area order and collects their errors.
  static RollbackFailures rollbackPayloadAreas(const std::function<void()>& manifest,
                                               const std::function<void()>& database,
                                               const std::function<void()>& assets,
                                               const std::function<void()>& workspaces);

  // Synchronous forms, for code already on a worker.
  QString createNow(const ProjectPackage& package, const QString& type, const QString& note,
                    const std::optional<QString>& destinationRoot = std::nullopt) const;
  void restoreNow(const QString& backupFolder, const ProjectPackage& package) const;
  void restoreWithRollbackNow(const QString& backupFolder, const QString& emergencyFolder,
                              const ProjectPackage& package) const;

 private:
  const Clock& m_clock;
  Placement m_placement;
};

}  // namespace zelk
