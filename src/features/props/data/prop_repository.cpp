/*
 * Reads one project's props, letting the query filter and sort, and copies four columns of each
 * row into a PropModel; a project without props gives an empty vector.
 */
#include "features/props/data/prop_repository.h"

#include "database/project/project_database.h"
#include "database/project/tables/props.h"

namespace zelk {

using db::PropsTable;

std::vector<PropModel> PropRepository::listForProject(const QString& projectId) {
  std::vector<PropModel> out;
  m_database->selectEach<PropsTable>(
      {.where = PropsTable::projectId.equals(projectId), .orderBy = {PropsTable::name.asc()}},
      [&out](const db::Prop& row) {
        out.push_back(PropModel{row.assetId(), row.projectId(), row.name(), row.description()});
        return true;
      });
  return out;
}

}  // namespace zelk
