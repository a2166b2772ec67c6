#include "features/project_resilience/application/project_backup_restore_flow.h"

#include "core/errors.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "features/project_resilience/application/project_backup_restore_preview.h"
#include "features/project_resilience/application/project_resilience_controller.h"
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
  const RestorePreviewReport preview = ProjectBackupRestorePreview::compute(folder, session->package());
  if (preview.compatibility == RestoreCompatibility::blocked) {
    const int current = preview.currentSchemaVersion.value_or(ProjectDatabase::kSchemaVersion);
    throw StateError(QStringLiteral("Backup %1 cannot be restored: schema %2 is newer than application schema %3.")
                         .arg(preview.backupName)
                         .arg(preview.backupSchemaVersion)
                         .arg(current));
  }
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
  if (failure) std::rethrow_exception(failure);
  co_await reopenProject();
}

}  // namespace zelk
