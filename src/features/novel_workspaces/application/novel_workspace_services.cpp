/*
 * Wires one project's workspace services together, runs a single background job beside them and
 * finds them again from a session. The job reports its end through a shared future, and stopping
 * means raising the flag and then waiting on that future.
 */
#include "features/novel_workspaces/application/novel_workspace_services.h"

#include "core/async/launch.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

// A free coroutine taking its arguments by value, so the novel id lives in its own frame while the
// cache awaits it.
QCoro::Task<std::vector<NovelCharacterLink>> listForNovel(NovelCharacterLinkRepository* links,
                                                          QString novelWorkspaceId) {
  co_return links->listForNovel(novelWorkspaceId);
}

}  // namespace

NovelWorkspaceServices::NovelWorkspaceServices(const ProjectSessionScope& scope,
                                               WorkspaceCharacterDeletionService::DeleteOperation deleteCharacter,
                                               const Clock& clock)
    : m_package(scope.package),
      m_links(scope.database, scope.projectId),
      m_cache([links = &m_links](QString novelWorkspaceId) {
        // The cache loads through a pointer to m_links, which is declared before it and so
        // outlives it.
        return listForNovel(links, std::move(novelWorkspaceId));
      }),
      m_reader(m_cache, WorkspaceAccess{}, WorkspacePermissionPolicy{}),
      m_linkCreation(m_links, m_cache, clock),
      m_characterDeletion(m_links, m_cache, std::move(deleteCharacter)) {}

namespace {

// Completes the future on failure as well as success, so that waiters do not hang. Holding the
// work by value keeps its captures alive while it is suspended.
QCoro::Task<void> runToItsEnd(NovelWorkspaceServices::BackgroundWork work, async::StopFlag stop,
                              Completer<void> finished) {
  try {
    co_await work(stop);
  } catch (...) {
    // A clean-up that failed leaves its files for the next open.
  }
  finished.complete();
}

}  // namespace

// Raises the flag without waiting; stopBackgroundWork does both.
NovelWorkspaceServices::~NovelWorkspaceServices() { m_stop.raise(); }

void NovelWorkspaceServices::runInBackground(BackgroundWork work) {
  if (m_backgroundWork) throw StateError(QStringLiteral("Background work runs once per session"));
  Completer<void> finished;
  // Set before the launch, so a second call is refused even while the work is still starting.
  m_backgroundWork = finished.future();
  async::launch(runToItsEnd(std::move(work), m_stop, finished));
}

QCoro::Task<void> NovelWorkspaceServices::untilImportsSettled() const {
  const SharedFuture<void> settled = m_importsSettled.future();
  co_await settled;
}

QCoro::Task<void> NovelWorkspaceServices::backgroundWorkFinished() const {
  if (m_backgroundWork) co_await *m_backgroundWork;
}

QCoro::Task<void> NovelWorkspaceServices::stopBackgroundWork() {
  m_stop.raise();
  const std::optional<SharedFuture<void>> work = m_backgroundWork;
  if (work) co_await *work;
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
  // The aliasing constructor: the count belongs to the session, the pointer to its services, so
  // the services are not deleted through it.
  return services == nullptr ? nullptr : std::shared_ptr<NovelWorkspaceServices>(session, services);
}

}  // namespace zelk
