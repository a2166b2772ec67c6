#pragma once
#include "core/state/future_provider.h"
#include "features/projects/domain/project_overview_data.h"

#include <QString>

namespace zelk {

QCoro::Task<ProjectOverviewData> computeProjectOverview(Ref ref, QString projectId);

// The overview of the open project when it is the key's, else the empty
// value. Read again when the session changes or the overview is shown
// afresh; edits alone do not read it again.
inline const FutureProviderFamily<ProjectOverviewData, QString> projectOverviewDataProvider{
    "projectOverviewDataProvider", computeProjectOverview, {.autoDispose = true}};

}  // namespace zelk
