#pragma once
// Restores a recorded backup over the open project: the checks first (a
// backup of another project, or one this version cannot read, is refused
// while the project stays open), then the editors save, the project is
// closed, the backup restored and the project opened again. From the close
// until the restore ends the flow holds the project's session lock, so no
// other instance opens it meanwhile (one that got in first makes the
// restore fail as busy, with nothing changed). A failed restore, whose own
// rollback keeps the package whole, opens the project again and raises its
// reason; when that open fails too, both reasons are raised.
#include "database/project/tables/project_resilience.h"

#include <QString>

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectSession;

class ProjectBackupRestoreFlow {
 public:
  using Step = std::function<QCoro::Task<void>()>;

  static QCoro::Task<void> restoreBackupAndReopen(db::ProjectBackup backup, Step closeProject, Step reopenProject,
                                                  std::shared_ptr<ProjectSession> session);

  // The row's folder: an absolute path as it is, else inside the package
  // (a path that leaves it is refused).
  static QString backupDirectory(const ProjectSession& session, const db::ProjectBackup& backup);
};

}  // namespace zelk
