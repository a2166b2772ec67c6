#pragma once
// Reads what the dashboard shows of the open project: five counts (the
// generation activity comes from GenerationRepository). Stateless; every read is limited to one project.
#include "features/dashboard/domain/dashboard_snapshot.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class DashboardRepository {
 public:
  // Counted in SQL (one statement, an index walk per table): the card only
  // wants the numbers.
  QCoro::Task<DashboardSnapshot> loadProjectSnapshot(ProjectDatabase& database, QString projectId) const;
  DashboardSnapshot readProjectSnapshot(ProjectDatabase& database, const QString& projectId) const;
};

}  // namespace zelk
