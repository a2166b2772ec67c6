#pragma once
// The story workspace's archive buttons turned into service calls over the
// open project.
#include "database/project/project_database_handle.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "features/novel_workspaces/domain/workspace_archive_models.h"
#include "project_store/project_package/project_package.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProjectDatabase;
class ProjectSession;

class WorkspaceExportActions {
 public:
  WorkspaceExportActions(std::shared_ptr<ProjectSession> session, const Clock& clock)
      : m_session(std::move(session)), m_clock(clock) {}
  // The written archive. The session's editors save first; one that cannot
  // stops the export with its reason.
  QCoro::Task<QString> run(QString novelWorkspaceId, WorkspaceExportOptions options, QString targetFolder);

 private:
  std::shared_ptr<ProjectSession> m_session;
  const Clock& m_clock;
};

class WorkspaceImportActions {
 public:
  static constexpr qint64 kSizeCap = WorkspaceImportService::kSizeCap;

  WorkspaceImportActions(ProjectPackage package, ProjectDatabase& database)
      : m_package(std::move(package)), m_database(database) {}
  QCoro::Task<std::shared_ptr<const WorkspaceArchivePreflight>> preflight(QString file);
  QCoro::Task<WorkspaceRestoreResult> run(QString file, WorkspaceImportOptions options,
                                          std::shared_ptr<const WorkspaceArchivePreflight> preflight);

 private:
  ProjectPackage m_package;
  ProjectDatabaseHandle m_database;
};

}  // namespace zelk
