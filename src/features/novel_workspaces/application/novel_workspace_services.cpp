#include "features/novel_workspaces/application/novel_workspace_services.h"

#include "core/errors.h"
#include "core/time/clock.h"
#include "features/character/data/character_repository.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

QCoro::Task<std::vector<NovelCharacterLink>> listForNovel(NovelCharacterLinkRepository* links,
                                                          QString novelWorkspaceId) {
  co_return links->listForNovel(novelWorkspaceId);
}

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

NovelWorkspaceServices::NovelWorkspaceServices(const ProjectSessionScope& scope,
                                               WorkspaceCharacterDeletionService::DeleteOperation deleteCharacter,
                                               const Clock& clock)
    : m_package(scope.package),
      m_links(scope.database, scope.projectId),
      m_cache([links = &m_links](QString novelWorkspaceId) {
        return listForNovel(links, std::move(novelWorkspaceId));
      }),
      m_reader(m_cache, WorkspaceAccess{}, WorkspacePermissionPolicy{}),
      m_linkCreation(m_links, m_cache, clock),
      m_characterDeletion(m_links, m_cache, std::move(deleteCharacter)) {}

std::unique_ptr<ProjectWorkspaceServices> createNovelWorkspaceServices(const ProjectSessionScope& scope) {
  try {
    WorkspaceImportService::settleInterruptedImports(scope.package, scope.database);
  } catch (const std::exception&) {
    // The project opens all the same: an import settles its own novel again
    // before it runs.
  }
  return std::make_unique<NovelWorkspaceServices>(scope, deleteThroughRepository(scope), SystemClock::instance());
}

NovelWorkspaceServices* novelWorkspaceServicesOf(const ProjectSession& session) {
  ProjectWorkspaceServices* services = session.workspaceServices();
  if (services == nullptr) return nullptr;
  auto* novel = dynamic_cast<NovelWorkspaceServices*>(services);
  if (novel == nullptr) throw StateError(QStringLiteral("The session holds no novel workspace services"));
  return novel;
}

std::shared_ptr<NovelWorkspaceServices> readNovelWorkspaceServices(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
  if (!session) return nullptr;
  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session);
  return services == nullptr ? nullptr : std::shared_ptr<NovelWorkspaceServices>(session, services);
}

}  // namespace zelk
