/*
 * Reduces the session provider's async value to a plain shared pointer, for callers that follow
 * its changes and for those that ask once.
 */
#include "project_store/persistence/open_project_session.h"

#include "core/state/provider_container.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

std::shared_ptr<ProjectSession> sessionIn(const AsyncValue<std::shared_ptr<ProjectSession>>& sessions) {
  // Null here means the provider has no value; a value may itself hold a null session, and callers
  // see both as null.
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  return session != nullptr ? *session : nullptr;
}

}  // namespace

std::shared_ptr<ProjectSession> openProjectSession(Ref ref) { return sessionIn(ref.watch(projectSessionProvider)); }

std::shared_ptr<ProjectSession> readOpenProjectSession(ProviderContainer& providers) {
  return sessionIn(providers.read(projectSessionProvider));
}

std::shared_ptr<ProjectSession> readOpenProjectSession(const Ref& ref) {
  return sessionIn(ref.read(projectSessionProvider));
}

}  // namespace zelk
