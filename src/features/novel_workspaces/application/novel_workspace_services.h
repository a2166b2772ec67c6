#pragma once
// The novel-workspace services of one open project, built at open in this
// order over the session's database: the link repository, the projection
// cache loading through it, the authorised reader over the cache, the link
// creation and the character deletion review. All run on the UI thread's
// one connection.
#include "features/novel_workspaces/application/authorized_workspace_projection_reader.h"
#include "features/novel_workspaces/application/create_novel_character_link_service.h"
#include "features/novel_workspaces/application/workspace_character_deletion_service.h"
#include "features/novel_workspaces/application/workspace_file_namespace.h"
#include "features/novel_workspaces/application/workspace_projection_cache.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"
#include "core/async/completer.h"
#include "core/async/stop_flag.h"
#include "project_store/persistence/project_session_services.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class ProjectSession;

class NovelWorkspaceServices final : public ProjectWorkspaceServices {
 public:
  // `deleteCharacter` is the character repository's delete of the project.
  NovelWorkspaceServices(const ProjectSessionScope& scope,
                         WorkspaceCharacterDeletionService::DeleteOperation deleteCharacter, const Clock& clock);

  ~NovelWorkspaceServices() override;

  void clearProjectionCache() override { m_cache.clear(); }

  // Starts work that runs beside the session (once): it is to look at the
  // flag after each of its waits and end when raised, touching the database
  // no more. Its failure is its own; the session goes on.
  using BackgroundWork = std::function<QCoro::Task<void>(async::StopFlag)>;
  void runInBackground(BackgroundWork work);
  // Completes when that work has ended; at once when there is none.
  QCoro::Task<void> backgroundWorkFinished() const;
  QCoro::Task<void> stopBackgroundWork() override;

  // Completed once what interrupted imports left is settled (first of the
  // background work, see createNovelWorkspaceServices), or settling gave
  // up: an import waits for it, as the settle takes away every staging
  // folder it finds.
  const Completer<void>& importsSettled() const { return m_importsSettled; }
  QCoro::Task<void> untilImportsSettled() const;

  NovelCharacterLinkRepository& links() { return m_links; }
  WorkspaceProjectionCache& projectionCache() { return m_cache; }
  const AuthorizedWorkspaceProjectionReader& reader() const { return m_reader; }
  CreateNovelCharacterLinkService& linkCreation() { return m_linkCreation; }
  WorkspaceCharacterDeletionService& characterDeletion() { return m_characterDeletion; }
  // Built per use: it holds nothing but the package.
  WorkspaceFileNamespace fileNamespace() const { return WorkspaceFileNamespace(m_package); }

 private:
  ProjectPackage m_package;
  NovelCharacterLinkRepository m_links;
  WorkspaceProjectionCache m_cache;
  AuthorizedWorkspaceProjectionReader m_reader;
  CreateNovelCharacterLinkService m_linkCreation;
  WorkspaceCharacterDeletionService m_characterDeletion;
  async::StopFlag m_stop;
  std::optional<SharedFuture<void>> m_backgroundWork;
  Completer<void> m_importsSettled;
};

// The services of a session; null for a session without them. Throws a
// StateError when the session holds services of another kind.
NovelWorkspaceServices* novelWorkspaceServicesOf(const ProjectSession& session);

// The open session's services, holding the session alive; null while no
// project is open.
std::shared_ptr<NovelWorkspaceServices> readNovelWorkspaceServices(Ref ref);
inline const Provider<std::shared_ptr<NovelWorkspaceServices>> novelWorkspaceServicesProvider{
    "novelWorkspaceServicesProvider", readNovelWorkspaceServices};

}  // namespace zelk
