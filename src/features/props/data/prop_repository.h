#pragma once
// The props of a project database. Reads only.
#include "database/project/project_database_handle.h"
#include "features/props/domain/prop_model.h"

#include <vector>

namespace zelk {

class ProjectDatabase;

class PropRepository {
 public:
  explicit PropRepository(ProjectDatabase& database) : m_database(database) {}

  // By name in binary order (upper case before lower case).
  std::vector<PropModel> listForProject(const QString& projectId);

 private:
  ProjectDatabaseHandle m_database;
};

}  // namespace zelk
