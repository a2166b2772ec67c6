#pragma once
#include "features/projects/domain/project_repository.h"

#include <memory>

namespace zelk {

class ProjectLocalDataSource;

// Hands every operation to its data source unchanged.
class ProjectRepositoryImpl final : public ProjectRepository {
 public:
  explicit ProjectRepositoryImpl(std::shared_ptr<ProjectLocalDataSource> source);

  QCoro::Task<std::vector<ProjectModel>> getProjects() override;
  QCoro::Task<std::optional<ProjectModel>> getProject(QString id) override;
  QCoro::Task<void> createProject(ProjectModel project) override;
  QCoro::Task<void> updateProject(ProjectModel project) override;
  QCoro::Task<void> deleteProject(QString id) override;

 private:
  std::shared_ptr<ProjectLocalDataSource> m_source;
};

}  // namespace zelk
