#include "features/workspace/presentation/project_layout_persistence.h"

#include "core/async/launch.h"
#include "core/state/provider_container.h"
#include "features/workspace/application/layout_preset_repository_provider.h"
#include "features/workspace/application/layout_save_timers.h"
#include "features/workspace/application/restore_project_layout.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "project_store/persistence/project_session_controller.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

// A layout that could not be written stays on screen; the next change
// tries again.
QCoro::Task<void> persistQuietly(std::shared_ptr<LayoutPresetRepository> repository, QString projectId,
                                 PanelLayout layout) {
  try {
    co_await repository->persist(projectId, layout);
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
  flush();
}

void ProjectLayoutPersistence::setProjectId(std::optional<QString> projectId) {
  if (projectId == m_projectId) return;
  flush();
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
    flush();
  });
}

void ProjectLayoutPersistence::flush() {
  if (m_timer) m_timers->cancel(*m_timer);
  m_timer.reset();
  const std::optional<PanelLayout> layout = std::exchange(m_pendingLayout, std::nullopt);
  const std::shared_ptr<LayoutPresetRepository> repository = std::exchange(m_pendingRepository, nullptr);
  const std::optional<QString> projectId = std::exchange(m_pendingProjectId, std::nullopt);
  if (!layout || !repository || !projectId) return;
  // Plain launch: housekeeping; a layout not written is written with the next change.
  async::launch(persistQuietly(repository, *projectId, *layout));
}

void ProjectLayoutPersistence::followSession() {
  const auto value = m_providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  // While the next project opens there is no session value, but the one
  // being closed must still be heard: the subscription stays until another
  // session takes its place.
  if (session == nullptr || !*session) return;
  // The session closes its database before it tells anyone it is gone.
  m_sessionClosing = (*session)->onAboutToClose([this] { flush(); });
}

}  // namespace zelk
