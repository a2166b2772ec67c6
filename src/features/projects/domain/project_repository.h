#pragma once
// The projects as the list sees them: a thin seam between the project
// controller and where the entries are kept.
#include "core/domain/project_model.h"

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class ProjectRepository {
 public:
  virtual ~ProjectRepository() = default;
  virtual QCoro::Task<std::vector<ProjectModel>> getProjects() = 0;
  // The first entry with this id.
  virtual QCoro::Task<std::optional<ProjectModel>> getProject(QString id) = 0;
  // Both replace the entry with the model's id, or append it.
  virtual QCoro::Task<void> createProject(ProjectModel project) = 0;
  virtual QCoro::Task<void> updateProject(ProjectModel project) = 0;
  virtual QCoro::Task<void> deleteProject(QString id) = 0;
};

}  // namespace zelk
