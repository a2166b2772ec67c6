#include "features/project_resilience/application/project_backup_restore_flow.h"

#include "core/errors.h"
#include "core/persistence/project_session.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "features/project_resilience/application/project_backup_restore_preview.h"
#include "features/project_resilience/application/project_resilience_controller.h"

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
  co_await ProjectResilienceController(session).restoreBackup(std::move(backup));
  co_await reopenProject();
}

}  // namespace zelk
