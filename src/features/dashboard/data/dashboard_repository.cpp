#include "features/dashboard/data/dashboard_repository.h"

#include "database/project/project_database.h"
#include "database/project/tables/ai_generation.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

namespace zelk {

namespace {

std::int64_t countAt(const sql::ResultRow& row, int column) {
  return row.at(column).isNull() ? 0 : sql::toInteger(row.at(column));
}

GenerationJob jobOf(const db::AiGenerationJob& row) {
  return {row.id(), row.providerId(), row.modelId(), parseGenerationJobStatus(row.status()), row.error(),
          row.createdAt()};
}

std::vector<GenerationJob> newestJobs(ProjectDatabase& database, const sql::Expr& where, int limit) {
  using Jobs = db::AiGenerationJobsTable;
  std::vector<GenerationJob> jobs;
  // The id breaks ties so that two jobs of the same instant keep one order.
  for (const db::AiGenerationJob& row : database.aiGenerationJobs().select(
           {.where = where, .orderBy = {Jobs::createdAt.desc(), Jobs::id.desc()}, .limit = limit})) {
    jobs.push_back(jobOf(row));
  }
  return jobs;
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

GenerationActivity DashboardRepository::readGenerationActivity(ProjectDatabase& database,
                                                               const QString& projectId) const {
  using Jobs = db::AiGenerationJobsTable;
  GenerationActivity activity;
  const sql::Expr ofProject = Jobs::projectId.equals(projectId);
  activity.latest = newestJobs(database, ofProject, GenerationActivity::kLatestShown);
  activity.finished = newestJobs(database,
                                 ofProject && Jobs::status.isIn({toText(GenerationJobStatus::completed),
                                                                 toText(GenerationJobStatus::failed)}),
                                 GenerationActivity::kNoticesShown);
  for (const sql::ResultRow& row :
       database.query(QStringLiteral("SELECT \"status\", COUNT(*) FROM \"ai_generation_jobs\" "
                                     "WHERE \"project_id\" = ? GROUP BY \"status\""),
                      {projectId})) {
    const QString status = sql::toText(row.at(0));
    const std::int64_t count = countAt(row, 1);
    activity.total += count;
    if (status == toText(GenerationJobStatus::queued) || status == toText(GenerationJobStatus::preparing) ||
        status == toText(GenerationJobStatus::running)) {
      activity.running += count;
    } else if (status == toText(GenerationJobStatus::completed)) {
      activity.done += count;
    } else if (status == toText(GenerationJobStatus::failed)) {
      activity.failed += count;
    }
  }
  return activity;
}

}  // namespace zelk
