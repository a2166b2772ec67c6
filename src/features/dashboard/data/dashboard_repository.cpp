#include "features/dashboard/data/dashboard_repository.h"

#include "database/project/project_database.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

namespace zelk {

namespace {

std::int64_t countAt(const sql::ResultRow& row, int column) {
  return row.at(column).isNull() ? 0 : sql::toInteger(row.at(column));
}

}  // namespace

QCoro::Task<DashboardSnapshot> DashboardRepository::loadProjectSnapshot(ProjectDatabase& database,
                                                                        QString projectId) const {
  co_return readProjectSnapshot(database, projectId);
}

DashboardSnapshot DashboardRepository::readProjectSnapshot(ProjectDatabase& database,
                                                           const QString& projectId) const {
  const std::vector<sql::ResultRow> rows = database.query(
      QStringLiteral("SELECT (SELECT COUNT(*) FROM \"characters\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"wardrobes\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"weapons\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"environments\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"assets\" WHERE \"project_id\" = ?)"),
      {projectId, projectId, projectId, projectId, projectId});
  const sql::ResultRow& row = rows.front();
  return {countAt(row, 0), countAt(row, 1), countAt(row, 2), countAt(row, 3), countAt(row, 4)};
}

}  // namespace zelk
