/*
 * Declares the environment reads backed by a project's database, with the database handle and the
 * project id fixed at construction.
 */
#pragma once
#include "database/project/project_database_handle.h"
#include "features/environment/domain/environment_repository.h"

namespace zelk {

class ProjectDatabase;

class EnvironmentRepositoryImpl final : public EnvironmentRepository {
 public:
  EnvironmentRepositoryImpl(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}
  QCoro::Task<std::vector<EnvironmentModel>> getEnvironments() override;
  QCoro::Task<std::optional<EnvironmentModel>> getEnvironment(QString assetId) override;
  QCoro::Task<EnvironmentWorkspaceData> getWorkspaceData(QString assetId) override;

 private:
  ProjectDatabaseHandle m_database;
  // Narrows getEnvironments() alone; the other two reads find their rows by asset id.
  QString m_projectId;
};

}  // namespace zelk
