#include "features/ai/data/ai_usage_log_repository.h"

#include "database/project/project_database.h"
#include "database/project/tables/ai_usage_catalog_reviews.h"
#include "database/sql/expr.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

namespace zelk {

QCoro::Task<std::vector<db::AiUsageLog>> AiUsageLogRepository::forProject(QString projectId) {
  co_return readForProject(projectId);
}

std::vector<db::AiUsageLog> AiUsageLogRepository::readForProject(const QString& projectId) const {
  using Usage = db::AiUsageLogsTable;
  // The rows are read straight from the statement.
  return m_database->select<Usage>(
      {.where = sql::Expr::raw(QStringLiteral("\"ai_usage_logs\".\"generation_id\" IN (SELECT \"id\" FROM "
                                              "\"ai_generation_jobs\" WHERE \"project_id\" = ?)"),
                               {projectId}),
       .orderBy = {Usage::createdAt.desc()}});
}

AiUsageTotals AiUsageLogRepository::monthTotals(const QString& projectId, const DateTime& now) const {
  const DateTime::Fields today = now.toUtc().fields();
  const DateTime monthStart = DateTime::utcFromFields(today.year, today.month);
  const DateTime nextMonthStart = DateTime::utcFromFields(today.year, today.month + 1);
  // CROSS JOIN keeps the usage rows as the outer loop, so the range filter
  // runs over them once and each survivor finds its job by primary key.
  const std::vector<sql::ResultRow> rows = m_database->query(
      QStringLiteral("SELECT COALESCE(SUM(u.\"prompt_tokens\"), 0), COALESCE(SUM(u.\"completion_tokens\"), 0), "
                     "COALESCE(SUM(u.\"cost\"), 0.0) FROM \"ai_usage_logs\" AS u CROSS JOIN \"ai_generation_jobs\" "
                     "AS j WHERE u.\"created_at\" >= ? AND u.\"created_at\" < ? AND j.\"id\" = u.\"generation_id\" "
                     "AND j.\"project_id\" = ?"),
      {sql::SqlValue(monthStart), sql::SqlValue(nextMonthStart), sql::SqlValue(projectId)});
  const sql::ResultRow& row = rows.front();
  return {sql::toInteger(row.at(0)), sql::toInteger(row.at(1)), sql::toReal(row.at(2))};
}

}  // namespace zelk
