/*
 * Derives the job queue from the watched session provider, so a change of session leads to a new
 * answer.
 */
#include "features/task_center/application/current_project_job_queue_provider.h"

#include "core/jobs/background_job_queue.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

std::shared_ptr<BackgroundJobQueue> currentProjectJobQueueOf(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  if (session == nullptr || !*session) return nullptr;
  // The aliasing constructor points at the queue but counts references on the session, which owns
  // it; nothing deletes the queue separately.
  return std::shared_ptr<BackgroundJobQueue>(*session, &(*session)->jobQueue());
}

}  // namespace zelk
