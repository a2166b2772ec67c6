#include "project_store/persistence/open_project_session.h"

#include "core/state/provider_container.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

std::shared_ptr<ProjectSession> openProjectSession(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  return session != nullptr ? *session : nullptr;
}

std::shared_ptr<ProjectSession> readOpenProjectSession(ProviderContainer& providers) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  return session != nullptr ? *session : nullptr;
}

}  // namespace zelk
