#pragma once
// Empties an open project's `cache` folder; built for one action over the
// session's package.
#include "project_store/project_package/project_package.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectCacheService {
 public:
  explicit ProjectCacheService(ProjectPackage package) : m_package(std::move(package)) {}

  // Deletes every entry inside `cache` (folders with their contents); the
  // folder itself stays, and a missing one is left missing. The first failed
  // deletion stops the clearing and is raised. A `cache` that is a symbolic
  // link is refused (PathEscapeException) wherever it leads, and nothing is
  // deleted.
  QCoro::Task<void> clear();

 private:
  ProjectPackage m_package;
};

}  // namespace zelk
