/*
 * Declares the database-backed weapon repository, which is given its database and project id once,
 * in the constructor, and uses them for its later reads.
 */
#pragma once
#include "database/project/project_database_handle.h"
#include "features/weapon/domain/weapon_repository.h"

namespace zelk {

class ProjectDatabase;

class WeaponRepositoryImpl final : public WeaponRepository {
 public:
  WeaponRepositoryImpl(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}
  QCoro::Task<std::vector<WeaponModel>> getWeapons() override;
  QCoro::Task<std::optional<WeaponModel>> getWeapon(QString assetId) override;
  QCoro::Task<WeaponWorkspaceData> getWorkspaceData(QString assetId) override;

 private:
  ProjectDatabaseHandle m_database;
  // Limits getWeapons to one project; the other two reads do not consult it.
  QString m_projectId;
};

}  // namespace zelk
