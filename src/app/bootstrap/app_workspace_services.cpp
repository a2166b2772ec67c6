#include "app/bootstrap/app_workspace_services.h"

#include "core/time/clock.h"
#include "features/character/data/character_repository.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "project_store/persistence/project_session_services.h"

namespace zelk {

namespace {

// The session's long-lived repository; its folders lie in the open package.
WorkspaceCharacterDeletionService::DeleteOperation deleteThroughRepository(const ProjectSessionScope& scope) {
  auto repository = std::make_shared<CharacterRepository>(scope.database, scope.projectId, scope.package.root(),
                                                          SystemClock::instance());
  return {.deleteRows = [repository](const QString& characterId) { repository->deleteCharacterRows(characterId); },
          .removeFiles = [repository](QString characterId) {
            return repository->removeCharacterFolder(std::move(characterId));
          }};
}

}  // namespace

std::unique_ptr<ProjectWorkspaceServices> createNovelWorkspaceServices(const ProjectSessionScope& scope) {
  try {
    WorkspaceImportService::settleInterruptedImports(scope.package, scope.database);
  } catch (const std::exception&) {
    // The project opens all the same: an import settles its own novel again
    // before it runs.
  }
  return std::make_unique<NovelWorkspaceServices>(scope, deleteThroughRepository(scope), SystemClock::instance());
}

ProviderOverride appWorkspaceServicesOverride() {
  return projectWorkspaceServicesProvider.overrideWithValue(createNovelWorkspaceServices);
}

}  // namespace zelk
