/*
 * Counts one project's rows in five tables and returns them as a single DashboardSnapshot, with
 * the coroutine merely wrapping the plain read.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include "database/project/project_database.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

namespace zelk {

QCoro::Task<DashboardSnapshot> DashboardRepository::loadProjectSnapshot(ProjectDatabase& database,
                                                                        QString projectId) const {
  // There is no co_await here: the query runs to its end on the calling thread, so a slow database
  // holds the caller up.
  co_return readProjectSnapshot(database, projectId);
}

DashboardSnapshot DashboardRepository::readProjectSnapshot(ProjectDatabase& database,
                                                           const QString& projectId) const {
  // The column order must match the field order of DashboardSnapshot, which is filled by position
  // below.
  const std::vector<sql::ResultRow> rows = database.query(
      QStringLiteral("SELECT (SELECT COUNT(*) FROM \"characters\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"wardrobes\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"weapons\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"environments\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"assets\" WHERE \"project_id\" = ?)"),
      {projectId, projectId, projectId, projectId, projectId});
  // A SELECT without FROM yields exactly one row, even when the counts are zero.
  const sql::ResultRow& row = rows.front();
  return {sql::countAt(row, 0), sql::countAt(row, 1), sql::countAt(row, 2), sql::countAt(row, 3), sql::countAt(row, 4)};
}

}  // namespace zelk
