#pragma once
// The props of a project database. Reads only.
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
  ProjectDatabase& m_database;
};

}  // namespace zelk
