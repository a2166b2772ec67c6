#include "features/explorer/application/sidebar_module_preferences_providers.h"

#include "features/explorer/application/project_sidebar_module_preferences_service.h"
#include "project_store/persistence/project_content_changes.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

const ProjectSidebarModulePreferencesService* sidebarModulePreferencesService(Ref) {
  return &ProjectSidebarModulePreferencesService::instance();
}

QCoro::Task<ProjectSidebarModulePreferences> loadProjectSidebarModulePreferences(Ref ref, QString projectId) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
  if (!session || session->manifest().projectId() != projectId) {
    co_return ProjectSidebarModulePreferences::builtInDefault();
  }
  // Without a stored choice the groups follow what the project holds, so a
  // first weapon or wardrobe item made anywhere turns its group on at once.
  ref.watch(projectContentChangesProvider);
  const ProjectSidebarModulePreferencesService* service = ref.watch(projectSidebarModulePreferencesServiceProvider);
  const ProjectPackage package = session->package();
  co_return co_await service->load(session->database(), package, projectId);
}

}  // namespace zelk
