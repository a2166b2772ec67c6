/*
 * Finds the open session and, if it belongs to the requested project, reads the overview from its
 * database and package.
 */
#include "features/projects/application/project_overview_providers.h"

#include "features/projects/data/project_overview_reader.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QCoro::Task<ProjectOverviewData> computeProjectOverview(Ref ref, QString projectId) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  // The value is dereferenced only under isData(); while loading or failed, the session counts as
  // absent.
  const std::shared_ptr<ProjectSession> session = sessions.isData() ? *sessions.valueOrNull() : nullptr;
  if (!session || session->manifest().projectId() != projectId) co_return ProjectOverviewData::empty();
  co_return co_await loadProjectOverview(session->database(), projectId, session->package());
}

}  // namespace zelk
