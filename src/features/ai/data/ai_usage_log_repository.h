#pragma once
// The only reader of `ai_usage_logs`: a project's usage rows, and its totals
// for one calendar month.
#include "core/time/date_time.h"
#include "features/ai/domain/ai_usage_totals.h"

#include <QString>

#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class ProjectDatabase;
namespace db {
class AiUsageLog;
}

class AiUsageLogRepository {
 public:
  explicit AiUsageLogRepository(ProjectDatabase& database) : m_database(&database) {}

  // The usage rows of the project's jobs, newest first. One query: the jobs
  // are a subquery, so no list of ids is bound, however many there are.
  QCoro::Task<std::vector<db::AiUsageLog>> forProject(QString projectId);
  std::vector<db::AiUsageLog> readForProject(const QString& projectId) const;
  // The project's usage whose time falls in the calendar month (UTC) of
  // `now`, summed by SQLite over the month's range of stored times.
  AiUsageTotals monthTotals(const QString& projectId, const DateTime& now) const;

 private:
  ProjectDatabase* m_database;
};

}  // namespace zelk
