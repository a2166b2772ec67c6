#pragma once
// Backups of a package's payload (manifest, database, assets, workspaces)
// with a SHA-256 of every copied file in `backup.json`, and restores that
// verify a backup first, keep an emergency backup of the live project,
// swap staged copies in under the restore staging journal and put the live
// project back when a swap fails. A restore runs while the project is
// closed. Copying and hashing run on a worker.
#include "project_store/persistence/backup_exceptions.h"
#include "project_store/project_package/project_package.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class DriveSpaceReader;
class RestoreStagingJournal;

class ProjectBackupService {
 public:
  static inline const QString kMetadataFile = QStringLiteral("backup.json");
  static inline const QString kEmergencyNote = QStringLiteral("Emergency backup before restore");

  // Moves one staged entity into its live place; tests replace it to make a
  // swap fail. Runs on the worker.
  using Placement = std::function<void(const QString& live, const QString& staged)>;
  // Folds the live database's log before the file is replaced; tests
  // replace it to have the restore refused there. Runs on the worker.
  using LogFold = std::function<void(const QString& database)>;

  struct CreatedBackup {
    QString folder;
    // Package-relative paths of the links left out because they lead out of
    // their area (an area folder that is a link itself: its name), sorted.
    QStringList skippedLinks;
  };

  ProjectBackupService();
  // Without a space reader the platform's is used.
  explicit ProjectBackupService(const Clock& clock, Placement placement = {},
                                const DriveSpaceReader* space = nullptr, LogFold fold = {});

  // Copies the payload into `<destination root>/<new uuid>/` (default root:
  // the package's `backups` folder), flushes it, writes `backup.json` last
  // and in one piece, and returns that folder. A link in `assets` or
  // `workspaces` that leads out of its area, or either folder when it is a
  // link, is never followed and is left out. A folder of the package on the way to the destination that is a
  // link fails with AccessDenied before anything is written. A failure
  // removes the folder; one a crash cut short has no `backup.json`.
  QCoro::Task<QString> create(ProjectPackage package, QString type, QString note,
                              std::optional<QString> destinationRoot = std::nullopt) const;
  // The same, naming the links left out.
  QCoro::Task<CreatedBackup> createWithReport(ProjectPackage package, QString type, QString note,
                                              std::optional<QString> destinationRoot = std::nullopt) const;
  // Throws BackupIntegrityException (project untouched; also for a backup
  // of another project), a NoSpace
  // FileSystemException when the volume cannot take the emergency backup and
  // the staged copies (project untouched), the swap's error (project put
  // back) or BackupRollbackException (put back in part). A restore that fails
  // before it touched the live project removes what it staged and its
  // emergency backup.
  QCoro::Task<void> restore(QString backupFolder, ProjectPackage package) const;
  QCoro::Task<void> restoreWithRollback(QString backupFolder, QString emergencyFolder, ProjectPackage package) const;

  // Raises BackupIntegrityException when the backup's `backup.json` or its
  // manifest copy names a project other than the package's: its restore
  // would give the package that project's manifest, so that it no longer
  // opens as itself, and that project's text. A file that names none is
  // left to the restore's other checks. Reads only.
  static void refuseForeignBackup(const QString& backupFolder, const ProjectPackage& package);

  // Runs the given actions in area order and collects their errors.
  static RollbackFailures rollbackPayloadAreas(const std::function<void()>& manifest,
                                               const std::function<void()>& database,
                                               const std::function<void()>& assets,
                                               const std::function<void()>& workspaces);

  // Removes the folders of `backups/` that are named as backups but have no
  // `backup.json`: a backup cut short, never to be restored. Returns how
  // many went. Nothing else in the folder is touched.
  static int removeIncompleteBackups(const ProjectPackage& package);

  // Removes a backup's folder, its `backup.json` first and on the disk
  // before anything else goes: a removal cut short leaves a folder known to
  // be incomplete (which the next open removes), never a listed backup
  // missing some of its copies. With `packageRoot`, nothing below it is
  // followed through a link.
  static void removeBackupFolder(const QString& folder, const QString& packageRoot = {});

  // Synchronous forms, for code already on a worker.
  QString createNow(const ProjectPackage& package, const QString& type, const QString& note,
                    const std::optional<QString>& destinationRoot = std::nullopt) const;
  CreatedBackup createWithReportNow(const ProjectPackage& package, const QString& type, const QString& note,
                                    const std::optional<QString>& destinationRoot = std::nullopt) const;
  void restoreNow(const QString& backupFolder, const ProjectPackage& package) const;
  void restoreWithRollbackNow(const QString& backupFolder, const QString& emergencyFolder,
                              const ProjectPackage& package) const;

 private:
  // Copies the backup beside the live areas, flushed, and writes the
  // journal; a failure takes back everything it staged.
  RestoreStagingJournal stage(const QString& backupFolder, const QString& emergencyFolder,
                              const ProjectPackage& package) const;
  void placeOrRollBack(RestoreStagingJournal& journal, const QString& emergencyFolder,
                       const ProjectPackage& package) const;

  const Clock& m_clock;
  Placement m_placement;
  const DriveSpaceReader* m_space;
  LogFold m_fold;
};

}  // namespace zelk
