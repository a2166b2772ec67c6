/*
 * Export and restore each build their service inside the coroutine and await it there, so it lives
 * until the work ends. The import's preflight yields a pointer that its run accepts and passes on
 * to the restore.
 */
#include "features/novel_workspaces/application/workspace_archive_actions.h"

#include "features/novel_workspaces/application/workspace_export_service.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

QCoro::Task<QString> WorkspaceExportActions::run(QString novelWorkspaceId, WorkspaceExportOptions options,
                                                 QString targetFolder) {
  const std::shared_ptr<ProjectSession> session = m_session;
  // The export reads the database and the novel's folder, so pending edits must land first; a
  // throw here ends the run before any archive is touched.
  co_await session->flushEdits();
  WorkspaceExportService service(session->package(), session->database(), m_clock);
  co_return co_await service.exportNovel(novelWorkspaceId, options.representation, targetFolder);
}

QCoro::Task<std::shared_ptr<const WorkspaceArchivePreflight>> WorkspaceImportActions::preflight(QString file) {
  std::shared_ptr<const OpenWorkspaceArchive> opened = co_await WorkspaceImportService::preflightArchive(file, kSizeCap);
  // Converts to the base type but shares ownership, so the caller's pointer keeps the opened
  // archive object alive.
  co_return opened;
}

QCoro::Task<WorkspaceRestoreResult> WorkspaceImportActions::run(
    QString file, WorkspaceImportOptions options, std::shared_ptr<const WorkspaceArchivePreflight> preflight) {
  WorkspaceImportService service(m_package, m_database, kSizeCap);
  co_return co_await service.restoreNovel(file, options.collision, preflight);
}

}  // namespace zelk
