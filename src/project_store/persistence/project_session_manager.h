#pragma once
// Turns a package on disk into an open ProjectSession: session lock, restore
// crash recovery, manifest check (falling back to `project.json.bak` for a
// damaged manifest), removal of backups cut short, `.project.lock`, a backup
// before the database is migrated, the database itself, the passphrase lock
// and the session's services. A failed open releases what it took, in reverse order,
// and raises the error that stopped it. Keeps no state between calls.
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_services.h"

#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProcessProbe;
class ProjectDatabaseService;
class TimerSource;

class ProjectSessionManager {
 public:
  static inline const QString kPreMigrationBackupType = QStringLiteral("pre-migration");

  struct Setup {
    // Gives the schema version that decides on the pre-migration backup,
    // and opens (migrating) the database.
    std::shared_ptr<const ProjectDatabaseService> databaseService;
    // None by default; the app's manager takes projectCommandTypesProvider.
    CommandTypeRegistrar registerCommandTypes;
    ProjectWorkspaceServicesFactory createWorkspaceServices = createProjectWorkspaceServices;
    ProjectPassphraseUnlocker unlockPassphrase = unlockProjectPassphrase;
    // For the session lock, the backups and the manifest's update time;
    // they must outlive the manager and its sessions.
    const ProcessProbe* processProbe = nullptr;
    const Clock* clock = nullptr;
    TimerSource* timers = nullptr;
  };

  // Empty members of `setup` take the platform's services.
  ProjectSessionManager();
  explicit ProjectSessionManager(Setup setup);
  virtual ~ProjectSessionManager();

  // Throws a StateError "Project ID does not match package identity",
  // ProjectSessionBusyException, ProjectLockedException, or the error of the
  // step that failed.
  virtual QCoro::Task<std::shared_ptr<ProjectSession>> open(ProjectPackage package);
  // Lifts a passphrase lock, migrating the database first (with the same
  // backup as `open`); takes no session lock. True when the passphrase
  // matched.
  virtual QCoro::Task<bool> unlockProject(ProjectPackage package, QString passphrase);
  QCoro::Task<QString> readManifest(ProjectPackage package) const;

  // "Automatic backup before database migration v<from> → v62".
  static QString preMigrationBackupNote(int fromVersion);

 private:
  QCoro::Task<void> backUpBeforeMigration(ProjectPackage package) const;

  Setup m_setup;
};

}  // namespace zelk
