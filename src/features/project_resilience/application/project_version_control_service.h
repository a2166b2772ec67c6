#pragma once
// Lists the asset snapshots kept in `.versions/` of a package, newest
// first. Snapshots are only read here.
#include "features/project_resilience/domain/project_snapshot.h"
#include "project_store/project_package/project_package.h"

#include <QString>

#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class ProjectVersionControlService {
 public:
  explicit ProjectVersionControlService(ProjectPackage package);

  // Empty without `.versions/`. One unreadable or malformed snapshot fails
  // the whole listing: a StateError "Snapshot not found: <path>" or a
  // FormatException naming the member.
  QCoro::Task<std::vector<ProjectSnapshot>> listSnapshots() const;

 private:
  ProjectPackage m_package;
};

}  // namespace zelk
