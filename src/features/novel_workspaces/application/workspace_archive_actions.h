#pragma once
// The story workspace's archive buttons turned into service calls over the
// open project.
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "features/novel_workspaces/domain/workspace_archive_models.h"
#include "project_store/project_package/project_package.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProjectDatabase;

class WorkspaceExportActions {
 public:
  WorkspaceExportActions(ProjectPackage package, ProjectDatabase& database, const Clock& clock)
      : m_package(std::move(package)), m_database(database), m_clock(clock) {}
  // The written archive.
  QCoro::Task<QString> run(QString novelWorkspaceId, WorkspaceExportOptions options, QString targetFolder);

 private:
  ProjectPackage m_package;
  ProjectDatabase& m_database;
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
  ProjectDatabase& m_database;
};

}  // namespace zelk
