#pragma once
// Where the project list is kept: the project registry, or, only when no
// registry is given, a list in memory.
#include "core/domain/project_model.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class ProjectRegistryService;

class ProjectLocalDataSource {
 public:
  explicit ProjectLocalDataSource(std::shared_ptr<ProjectRegistryService> registry = nullptr,
                                  std::vector<ProjectModel> projects = {});

  QCoro::Task<std::vector<ProjectModel>> getProjects();
  QCoro::Task<std::optional<ProjectModel>> getProject(QString id);
  // Replaces the entry with the model's id in place, or appends it.
  QCoro::Task<void> upsert(ProjectModel project);
  // The registry keeps a tombstone of the id.
  QCoro::Task<void> remove(QString id);

 private:
  std::shared_ptr<ProjectRegistryService> m_registry;
  std::vector<ProjectModel> m_projects;
};

}  // namespace zelk
