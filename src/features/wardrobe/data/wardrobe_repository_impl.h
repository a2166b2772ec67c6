/*
 * Declares the database-backed wardrobe repository, bound when built to one database and one
 * project id.
 */
#pragma once
#include "database/project/project_database_handle.h"
#include "features/wardrobe/domain/wardrobe_repository.h"

namespace zelk {

class ProjectDatabase;

class WardrobeRepositoryImpl final : public WardrobeRepository {
 public:
  WardrobeRepositoryImpl(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}
  QCoro::Task<std::vector<WardrobeModel>> getWardrobes() override;
  // The id is taken by value because a coroutine keeps its parameters in its frame; a reference
  // could dangle after a suspension.
  QCoro::Task<std::optional<WardrobeModel>> getWardrobe(QString assetId) override;
  QCoro::Task<WardrobeWorkspaceData> getWorkspaceData(QString assetId) override;

 private:
  ProjectDatabaseHandle m_database;
  QString m_projectId;
};

}  // namespace zelk
