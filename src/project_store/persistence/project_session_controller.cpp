#include "project_store/persistence/project_session_controller.h"

#include "core/async/launch.h"
#include "core/diagnostics/error_hooks.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/project_database_service.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/selection/selection_controller.h"
#include "project_store/selection/selection_memory_file.h"
#include "project_store/selection/selection_memory_persistence.h"

namespace zelk {

namespace {

template <typename T>
QCoro::Task<T> awaitShared(SharedFuture<T> future) {
  co_return co_await future;
}

QCoro::Task<void> awaitIgnoringOutcome(SharedFuture<std::shared_ptr<ProjectSession>> future) {
  try {
    co_await future;
  } catch (...) {
  }
}

// The session value of a state, null when it has none.
std::shared_ptr<ProjectSession> sessionValueOf(const AsyncValue<std::shared_ptr<ProjectSession>>& state) {
  const auto* value = state.valueOrNull();
  return value != nullptr ? *value : nullptr;
}

}  // namespace

std::shared_ptr<ProjectSessionManager> buildProjectSessionManager(Ref ref) {
  ProjectSessionManager::Setup setup;
  setup.databaseService = std::make_shared<ProjectDatabaseService>();
  setup.registerCommandTypes = ref.read(projectCommandTypesProvider);
  setup.createWorkspaceServices = ref.read(projectWorkspaceServicesProvider);
  return std::make_shared<ProjectSessionManager>(std::move(setup));
}

std::shared_ptr<ProjectSessionController> ProjectSessionController::self() {
  return std::static_pointer_cast<ProjectSessionController>(retain());
}

QCoro::Task<ProjectSessionController::SessionPtr> ProjectSessionController::build() {
  if (!m_manager) m_manager = ref().read(projectSessionManagerProvider);
  const std::weak_ptr<ProjectSessionController> weak = self();
  ref().onDispose([weak] {
    const auto controller = weak.lock();
    if (controller && controller->m_session) async::launch(controller->m_session->close());
  });
  co_return SessionPtr{};
}

QCoro::Task<ProjectSessionController::SessionPtr> ProjectSessionController::openProject(QString projectId) {
  const auto alive = self();
  while (true) {
    if (!m_pendingOpen) {
      if (m_session && m_session->package().projectId() == projectId &&
          m_session->mode() == ProjectOpenMode::readWrite) {
        // A copy: QCoro moves from the expression of a co_return.
        SessionPtr open = m_session;
        co_return open;
      }
      Completer<SessionPtr> completer;
      m_pendingProjectId = projectId;
      m_pendingOpen = completer.future();
      async::launch(drivePendingOpen(alive, projectId, completer));
      co_return co_await awaitShared(completer.future());
    }
    const SharedFuture<SessionPtr> pending = *m_pendingOpen;
    if (m_pendingProjectId == projectId) {
      SessionPtr session = co_await awaitShared(pending);
      if (session->mode() == ProjectOpenMode::readWrite) co_return session;
    } else {
      co_await awaitIgnoringOutcome(pending);
    }
  }
}

QCoro::Task<void> ProjectSessionController::drivePendingOpen(std::shared_ptr<ProjectSessionController> self,
                                                             QString projectId, Completer<SessionPtr> completer) {
  SessionPtr session;
  std::exception_ptr failure;
  try {
    session = co_await self->openProjectOnce(projectId);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared before any waiter resumes, so that a waiter that goes round
  // again sees no pending open.
  if (self->m_pendingOpen && self->m_pendingOpen->isSameAs(completer.future())) {
    self->m_pendingOpen.reset();
    self->m_pendingProjectId.reset();
  }
  if (failure) {
    completer.completeError(failure);
  } else {
    completer.complete(std::move(session));
  }
}

QCoro::Task<ProjectSessionController::SessionPtr> ProjectSessionController::openProjectOnce(QString projectId) {
  releaseForeignSelection(projectId);
  setState(AsyncValue<SessionPtr>::loading());
  try {
    co_await closeOpenSession();
    const QString root = co_await resolvePackageRoot(projectId);
    SessionPtr session = co_await m_manager->open(ProjectPackage(projectId, root));
    if (!mounted()) {
      // The container went away during the open; nobody else will close it.
      async::launch(session->close());
      throw StateError(QStringLiteral("The project session controller was disposed"));
    }
    // Before any screen reads the project, so its editors find them.
    std::vector<KeptEdit> kept;
    const QString keptFolder = ref().read(keptEditsFolderProvider);
    const DateTime now = ref().read(projectClockProvider)->now();
    try {
      kept = co_await KeptEdits::takeBack(session, keptFolder, now);
    } catch (...) {
      // The record stays where it is, for the next open.
      async::reportUnhandledError(std::current_exception());
    }
    if (!mounted()) {
      async::launch(session->close());
      throw StateError(QStringLiteral("The project session controller was disposed"));
    }
    m_session = session;
    setData(session);
    // The other kept edits need the project's providers, which follow the
    // session just set.
    const std::shared_ptr<KeptEditsWaiting> waiting = ref().notifier(keptEditsWaitingProvider);
    co_await waiting->arrive(session, std::move(kept));
    if (mounted()) co_await recordOpened(projectId);
    co_return session;
  } catch (...) {
    if (mounted()) setState(AsyncValue<SessionPtr>::error(std::current_exception()));
    throw;
  }
}

// However the project was opened, the dashboard shows the last one used
// first. The project is open either way: a registry that cannot be written
// goes to diagnostics, not to the open's caller.
QCoro::Task<void> ProjectSessionController::recordOpened(QString projectId) {
  const auto alive = self();
  try {
    const std::shared_ptr<ProjectRegistryService> registry = ref().read(projectRegistryServiceProvider);
    co_await registry->recordOpened(projectId, ref().read(projectClockProvider)->nowUtc());
  } catch (...) {
    reportPlatformError(std::current_exception());
    co_return;
  }
  if (mounted()) ref().notifier(projectRegistryRevisionProvider)->update([](int revision) { return revision + 1; });
}

QCoro::Task<void> ProjectSessionController::closeOpenSession() {
  if (!m_session) co_return;
  // Kept until the close succeeded: a failed close is retried by the next
  // open or close.
  const SessionPtr session = m_session;
  co_await session->close();
  if (m_session == session) m_session.reset();
}

QCoro::Task<QString> ProjectSessionController::resolvePackageRoot(QString projectId) {
  const auto alive = self();
  try {
    const std::shared_ptr<ProjectRegistryService> registry = ref().read(projectRegistryServiceProvider);
    const std::vector<ProjectModel> entries = co_await registry->load();
    for (const ProjectModel& entry : entries) {
      if (entry.id() == projectId && !entry.localPath().isEmpty()) co_return entry.localPath();
    }
  } catch (...) {
    // An unreadable registry must not keep a project from opening.
  }
  const ProjectPaths paths = ref().read(projectPathsProvider);
  co_return co_await paths.project(projectId);
}

void ProjectSessionController::releaseForeignSelection(const QString& projectId) {
  zelk::releaseForeignSelection(*ref().notifier(selectionProvider), projectId);
}

QCoro::Task<void> ProjectSessionController::closeProject() {
  const auto alive = self();
  if (m_pendingOpen) co_await awaitIgnoringOutcome(*m_pendingOpen);
  const std::optional<QString> memory =
      m_session ? std::optional<QString>(selectionMemoryFileFor(m_session->package())) : std::nullopt;
  // Past its final saves the session takes no more writes, while its
  // runtime and its database close (on a worker, a while): the screens let
  // go of it then, not once the close has ended. A close that fails after
  // that point puts it back.
  const SessionPtr closing = m_session;
  StreamSubscription leaving;
  if (closing) {
    leaving = closing->onAboutToClose([this, closing] {
      if (mounted() && m_session == closing) setState(AsyncValue<SessionPtr>::loading());
    });
  }
  try {
    co_await closeOpenSession();
  } catch (...) {
    if (mounted() && m_session == closing && state().isLoading()) setData(closing);
    throw;
  }
  if (!mounted()) co_return;
  ref().notifier(selectionProvider)->clear();
  setData(nullptr);
  // The package is the user's again once its selection memory is written:
  // nothing of the closed session writes into it behind a move or a restore.
  if (memory) co_await selectionMemoryWritten(*memory);
}

QCoro::Task<bool> ProjectSessionController::unlockAndOpen(QString projectId, QString passphrase) {
  const auto alive = self();
  const QString root = co_await resolvePackageRoot(projectId);
  const bool unlocked = co_await m_manager->unlockProject(ProjectPackage(projectId, root), passphrase);
  if (!unlocked) co_return false;
  co_await openProject(projectId);
  co_return true;
}

std::optional<QString> currentProjectIdOf(Ref ref) {
  const auto session = sessionValueOf(ref.watch(projectSessionProvider));
  if (!session) return std::nullopt;
  return session->manifest().projectId();
}

ProviderOverride openProjectPackageFromSession() {
  return openProjectPackageProvider.overrideWith([](Ref ref) -> std::optional<ProjectPackage> {
    const auto session = sessionValueOf(ref.watch(projectSessionProvider));
    if (!session) return std::nullopt;
    return session->package();
  });
}

}  // namespace zelk
