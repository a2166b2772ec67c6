/*
 * Ties a section's loading to the open project. The first show refreshes the watcher, whose
 * callback follow() compares project ids and launches the subclass's load() when the id differs
 * from the last one followed. A load takes a generation number and asks stillWanted() before it
 * keeps its result. A change of compactness only redraws.
 */
#include "features/bible/presentation/bible_project_section.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QString bibleProjectIdOf(const std::shared_ptr<ProjectSession>& session) {
  return session ? session->manifest().projectId() : QString();
}

BibleProjectSection::BibleProjectSection(ProviderContainer& providers)
    : m_providers(providers), m_watcher(new ProviderWatcher(providers, this, [this] { follow(); })) {}

void BibleProjectSection::setWindowCompact(bool compact) {
  // m_arranged lets the first call through even when `compact` equals the initial false.
  if (compact == m_windowCompact && m_arranged) return;
  m_windowCompact = compact;
  m_arranged = true;
  render();
}

void BibleProjectSection::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_shown) {
    m_shown = true;
    m_watcher->refreshNow();
  }
}

std::shared_ptr<ProjectSession> BibleProjectSection::session() { return readOpenProjectSession(m_providers); }

bool BibleProjectSection::stillWanted(GenerationCounter::Generation generation, const QString& projectId) {
  return m_generation.isCurrent(generation) && bibleProjectIdOf(session()) == projectId;
}

void BibleProjectSection::reload() { async::launchAction(this, QStringLiteral("Muat bible"), load()); }

void BibleProjectSection::follow() {
  const auto state = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* value = state.valueOrNull();
  const QString projectId = bibleProjectIdOf(value ? *value : nullptr);
  // An empty id also means "no project", so m_followed is what makes the first pass load when
  // nothing is open.
  if (m_followed && projectId == m_projectId) return;
  m_followed = true;
  m_projectId = projectId;
  reload();
}

}  // namespace zelk
