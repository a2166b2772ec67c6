#include "features/workspace/presentation/project_layout_persistence.h"

#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "features/workspace/application/layout_preset_repository_provider.h"
#include "features/workspace/application/layout_save_timers.h"
#include "features/workspace/application/restore_project_layout.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kFailedAction = QStringLiteral("Save panel layout");

// The subscription, kept by the frame unnamed, holds the session's close
// until this write has landed: the write may wait for the fold's gate, and
// the view may go first.
QCoro::Task<void> persistThen(std::shared_ptr<LayoutPresetRepository> repository, QString projectId,
                              PanelLayout layout, std::function<void(std::exception_ptr)> done,
                              Completer<void> landed, StreamSubscription /*closeWaits*/) {
  std::exception_ptr failure;
  try {
    co_await repository->persist(projectId, layout);
  } catch (...) {
    failure = std::current_exception();
  }
  done(failure);
  landed.complete();
}

// A layout never stops a close: its failure was said where it happened.
QCoro::Task<void> untilLanded(std::optional<SharedFuture<void>> write) {
  if (!write) co_return;
  try {
    co_await *write;
  } catch (...) {
  }
}

}  // namespace

ProjectLayoutPersistence::ProjectLayoutPersistence(ProviderContainer& providers, std::optional<QString> projectId,
                                                   QWidget* child, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_child(child),
      m_projectId(std::move(projectId)),
      m_timers(providers.read(layoutSaveTimerSourceProvider)) {
  setObjectName(QStringLiteral("project-layout-persistence"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  m_layoutChanges = providers.listen(layoutProvider, [this](const PanelLayout& next) { schedule(next); });
  m_sessionChanges = providers.listen(projectSessionProvider, [this](const auto&) { followSession(); });
  followSession();
  // Plain launch: restoring the panel layout is housekeeping; a failed read keeps the layout shown.
  if (m_projectId) async::launch(restoreProjectLayout(m_providers, *m_projectId));
}

ProjectLayoutPersistence::~ProjectLayoutPersistence() {
  m_layoutChanges = {};
  // The last write: nothing is tried again after the view.
  m_closing = true;
  (void)flush();
}

void ProjectLayoutPersistence::setProjectId(std::optional<QString> projectId) {
  if (projectId == m_projectId) return;
  (void)flush();
  m_projectId = std::move(projectId);
  // Plain launch: restoring the panel layout is housekeeping; a failed read keeps the layout shown.
  if (m_projectId) async::launch(restoreProjectLayout(m_providers, *m_projectId));
}

void ProjectLayoutPersistence::schedule(const PanelLayout& layout) {
  if (!m_projectId) return;
  m_pendingLayout = layout;
  m_pendingRepository = m_providers.read(layoutPresetRepositoryProvider);
  m_pendingProjectId = m_projectId;
  if (m_timer) m_timers->cancel(*m_timer);
  m_timer = m_timers->startSingleShot(kSaveDelay, [this] {
    m_timer.reset();
    (void)flush();
  });
}

std::optional<SharedFuture<void>> ProjectLayoutPersistence::flush() {
  if (m_timer) m_timers->cancel(*m_timer);
  m_timer.reset();
  const std::optional<PanelLayout> layout = std::exchange(m_pendingLayout, std::nullopt);
  const std::shared_ptr<LayoutPresetRepository> repository = std::exchange(m_pendingRepository, nullptr);
  const std::optional<QString> projectId = std::exchange(m_pendingProjectId, std::nullopt);
  if (!layout || !repository || !projectId) return std::nullopt;
  QPointer<ProjectLayoutPersistence> self(this);
  QPointer<QWidget> host(window());
  auto done = [self, host, repository, projectId = *projectId, layout = *layout](std::exception_ptr failure) {
    if (self) {
      self->written(failure, repository, projectId, layout, host);
    } else if (failure) {
      async::reportActionFailure(nullptr, host, kFailedAction, failure);
    }
  };
  Completer<void> landed;
  const SharedFuture<void> write = landed.future();
  StreamSubscription closeWaits;
  if (const std::shared_ptr<ProjectSession> session = m_session.lock()) {
    closeWaits = session->registerFlush([write] { return untilLanded(write); });
  }
  // Plain launch: the outcome, a failure included, is handled by `done`.
  async::launch(persistThen(repository, *projectId, *layout, std::move(done), landed, std::move(closeWaits)));
  return write;
}

void ProjectLayoutPersistence::written(std::exception_ptr failure, std::shared_ptr<LayoutPresetRepository> repository,
                                       QString projectId, PanelLayout layout, QPointer<QWidget> host) {
  if (!failure) {
    m_failureShown = false;
    return;
  }
  // Said once while the writes keep failing, not at every try.
  if (!m_failureShown) async::reportActionFailure(this, host, kFailedAction, failure);
  m_failureShown = true;
  // Tried again after a while, unless a newer layout is on its way or the
  // project is closing (the closing write was the last one it takes).
  if (m_closing || m_pendingLayout || projectId != m_projectId) return;
  m_pendingLayout = layout;
  m_pendingRepository = std::move(repository);
  m_pendingProjectId = std::move(projectId);
  m_timer = m_timers->startSingleShot(kRetryDelay, [this] {
    m_timer.reset();
    (void)flush();
  });
}

void ProjectLayoutPersistence::followSession() {
  const auto value = m_providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  // While the next project opens there is no session value, but the one
  // being closed must still be heard: the subscription stays until another
  // session takes its place.
  if (session == nullptr || !*session) return;
  m_closing = false;
  m_session = *session;
  // Among the close's final saves, while the database is open: a write
  // pending then lands before the close goes on.
  const QPointer<ProjectLayoutPersistence> self(this);
  m_closeFlush = (*session)->registerFlush([self] { return untilLanded(self ? self->flush() : std::nullopt); });
  // The session closes its database before it tells anyone it is gone.
  m_sessionClosing = (*session)->onAboutToClose([this] {
    m_closing = true;
    (void)flush();
  });
}

}  // namespace zelk
