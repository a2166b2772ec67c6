#pragma once
// The creatures of a project database, read for the explorer, the
// inspectors and the workspaces. Reads only.
#include "database/project/project_database_handle.h"
#include "features/creatures/domain/creature_model.h"

#include <vector>

namespace zelk {

class ProjectDatabase;

class CreatureRepository {
 public:
  explicit CreatureRepository(ProjectDatabase& database) : m_database(database) {}

  // By name in binary order (upper case before lower case).
  std::vector<CreatureModel> listForProject(const QString& projectId);
  std::optional<CreatureModel> getCreature(const QString& assetId);
  std::optional<CreaturePhysicalProfile> getPhysicalProfile(const QString& creatureId);
  // By sort order.
  std::vector<CreatureAbilityModel> abilitiesFor(const QString& creatureId);
  // In insertion order.
  std::vector<CreatureModeModel> modesFor(const QString& creatureId);

 private:
  ProjectDatabaseHandle m_database;
};

}  // namespace zelk
