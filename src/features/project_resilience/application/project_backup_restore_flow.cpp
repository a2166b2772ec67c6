#include "features/project_resilience/application/project_backup_restore_flow.h"

#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "features/project_resilience/application/project_backup_restore_preview.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_lock.h"

namespace zelk {

QString ProjectBackupRestoreFlow::backupDirectory(const ProjectSession& session, const db::ProjectBackup& backup) {
  const QString recorded = backup.relativePath();
  return paths::isAbsolute(recorded) ? recorded : session.package().resolve(recorded);
}

QCoro::Task<void> ProjectBackupRestoreFlow::restoreBackupAndReopen(db::ProjectBackup backup, Step closeProject,
                                                                   Step reopenProject,
                                                                   std::shared_ptr<ProjectSession> session) {
  const QString folder = backupDirectory(*session, backup);
  ProjectBackupService::refuseForeignBackup(folder, session->package());
  const RestorePreviewReport preview = ProjectBackupRestorePreview::compute(folder, session->package());
  if (preview.compatibility == RestoreCompatibility::blocked) {
    const int current = preview.currentSchemaVersion.value_or(ProjectDatabase::kSchemaVersion);
    throw StateError(QStringLiteral("Backup %1 cannot be restored: schema %2 is newer than application schema %3.")
                         .arg(preview.backupName)
                         .arg(preview.backupSchemaVersion)
                         .arg(current));
  }
  // The emergency backup the restore keeps is the project as the screens
  // show it; a close would go on without an edit the user chose to keep
  // for recovery.
  co_await session->flushEdits();
  co_await closeProject();
  // The close released the session lock. Taken again before anything of
  // the package changes, so that no other instance opens the project, and
  // finishes the restore itself, while it is being replaced.
  ProjectSessionLock lock(session->package());
  co_await lock.acquire();
  std::exception_ptr failure;
  try {
    co_await ProjectResilienceController(session).restoreBackup(std::move(backup));
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    co_await lock.release();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (!failure) {
    co_await reopenProject();
    co_return;
  }
  // The package is as it was before the restore, or put back: the user
  // goes on in the project and hears why.
  std::exception_ptr reopenFailure;
  try {
    co_await reopenProject();
  } catch (...) {
    reopenFailure = std::current_exception();
  }
  if (!reopenFailure) std::rethrow_exception(failure);
  throw StateError(async::failureMessage(failure) + QStringLiteral(". The project could not be opened again: ") +
                   async::failureMessage(reopenFailure));
}

}  // namespace zelk
