/*
 * Reads the narrative assignments through a repository made for the session that the project
 * provider currently holds.
 */
#include "features/narrative/application/explorer_narrative_filter.h"

#include "features/narrative/data/narrative_assignment_repository.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QCoro::Task<std::vector<NarrativeAssignment>> loadExplorerNarrativeAssignments(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  // A provider without a value and one holding a null session both become null here, so the next
  // check turns either into an empty list.
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
  if (!session) co_return std::vector<NarrativeAssignment>{};
  NarrativeAssignmentRepository repository(session->database(), session->manifest().projectId());
  co_return repository.listAssignments();
}

}  // namespace zelk
