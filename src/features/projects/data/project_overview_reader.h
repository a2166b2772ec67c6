#pragma once
// Reads a project's overview from its open database. All of it is local
// work of a few statements; the counts and the sum of words are aggregated
// by SQLite and while the draft texts are stepped, never held in memory.
#include "features/projects/domain/project_overview_data.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;
class ProjectPackage;

// The four counts only (chapters, scenes and words of the project's
// stories, and its assets); the lists stay empty. A closed database throws
// StateError.
ProjectOverviewData readProjectFigures(ProjectDatabase& database, const QString& projectId);

// The counts with the characters (oldest asset first), the factions (by
// name) and the era names (by order index).
ProjectOverviewData readProjectOverview(ProjectDatabase& database, const QString& projectId);

// The same for callers that await, with each entry's picture as the stored
// path names it in `package` now (on a worker: it looks at the disk once per
// entry); the database must outlive the task.
QCoro::Task<ProjectOverviewData> loadProjectOverview(ProjectDatabase& database, QString projectId,
                                                     ProjectPackage package);

}  // namespace zelk
