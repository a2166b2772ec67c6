/*
 * Turns the session, selection, intent and section into a WorkspaceResolution and keeps one body
 * widget that matches it. refresh() runs when a watched provider changes or setSection() brings a
 * new section. It stops if the resolution is the same, then tries to point the present body
 * elsewhere, and only then retires it and calls build(). The novel flow is a free coroutine that
 * takes what it needs as arguments, so it does not rely on the resolver.
 */
#include "features/workspace/presentation/workspace_resolver.h"

#include "core/state/provider_watcher.h"
#include "features/explorer/application/focus_explorer_asset.h"
#include "features/workspace/presentation/create_first_empty_state.h"
#include "features/workspace/presentation/creature_empty_state.h"
#include "features/workspace/presentation/open_project_search.h"
#include "features/workspace/presentation/project_overview.h"
#include "features/workspace/presentation/workspace_centre_parts.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"
#include "shared/widgets/retire_widget.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

// Creates the novel in the open project, selects it, lets the story lists
// read again and makes room for it by collapsing the explorer. Failures
// reach the caller.
QCoro::Task<void> createNovelInOpenProject(ProviderContainer* providers, WorkspaceScreens screens, QString title) {
  // The coroutine keeps its own copies of the screens and title across the await, but only a
  // pointer to the container, which must outlive the task.
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  if (!session) throw StateError(QStringLiteral("No open project"));
  // Taken before the await, so the steps after it use the project the novel was created in, even
  // if another one is opened meanwhile.
  const QString projectId = session->manifest().projectId();
  const QString storyId = co_await screens.createNovel(*providers, projectId, title);
  if (screens.novelCreated) screens.novelCreated(*providers, projectId);
  openNewNovel(*providers, projectId, storyId);
}

}  // namespace

WorkspaceResolver::WorkspaceResolver(ProviderContainer& providers, WorkspaceScreens screens, QString section,
                                     std::function<void(QString)> selectSection, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_screens(std::move(screens)),
      m_section(std::move(section)),
      m_selectSection(std::move(selectSection)),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("workspace-resolver"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_watcher->refreshNow();
}

void WorkspaceResolver::setSection(const QString& section) {
  // The panel calls this on each of its refreshes while a resolver exists, mostly with an
  // unchanged section.
  if (section == m_section) return;
  m_section = section;
  m_watcher->refreshNow();
}

void WorkspaceResolver::refresh() {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  const std::optional<SelectionModel> selection = m_watcher->watch(selectionProvider);
  const std::optional<WorkspaceTypeKey> intent = m_watcher->watch(workspaceIntentProvider);
  const std::shared_ptr<ProjectSession> session = sessions.hasValue() ? *sessions.valueOrNull() : nullptr;
  // The panel replaces the resolver once no project is open.
  if (!session) return;
  const WorkspaceResolution shown =
      resolveWorkspaceScreen(selection, intent, session->manifest().projectId(), m_section);
  // Watched providers can change without altering the screen, and stopping here keeps the body and
  // its state. Below, each retarget entry stands last in its && chain, so it runs only when the
  // old and new screens are compatible. An unset entry or a false result leads to a rebuild.
  if (m_shown == shown) return;
  // The worldbuilding body of one project is one screen: moving between its
  // collections points it elsewhere and keeps what it loaded.
  const bool sameWorld = m_shown && m_body != nullptr && shown.screen == WorkspaceScreen::worldbuildingBody &&
                         m_shown->screen == WorkspaceScreen::worldbuildingBody && m_shown->key == shown.key &&
                         m_screens.retargetWorldbuildingBody &&
                         m_screens.retargetWorldbuildingBody(m_body, shown.assetId, *shown.type, shown.section);
  // A story keeps its selected scene, autosave and tools across sections.
  const bool sameStory = !sameWorld && m_shown && m_body != nullptr && shown.screen == WorkspaceScreen::story &&
                         m_shown->screen == WorkspaceScreen::story && m_shown->assetId == shown.assetId &&
                         m_shown->projectId == shown.projectId &&
                         m_screens.retargetAssetWorkspace &&
                         m_screens.retargetAssetWorkspace(m_body, shown.screen, shown.assetId.value_or(QString()),
                                                          shown.section);
  // Recorded for a retargeted body too, since the next refresh compares against what the body
  // shows now. For a story moved from one section to another, the body stays and only the section
  // in m_shown differs.
  m_shown = shown;
  if (sameWorld || sameStory) return;
  retireWidget(m_body);
  m_body = build(shown);
  // Adding the body to the layout also makes this widget its parent, which the bodies from the
  // screens' entries need because those get no parent argument.
  m_layout->addWidget(m_body, 1);
}

QWidget* WorkspaceResolver::build(const WorkspaceResolution& shown) {
  ProviderContainer& providers = m_watcher->container();
  // Gives a callback bound to one asset type. It holds this resolver, which is also the parent of
  // the empty states that receive it.
  const auto createWith = [this, &providers](AssetType type) {
    return [this, &providers, type] {
      if (m_screens.createAsset) m_screens.createAsset(this, providers, type);
    };
  };
  switch (shown.screen) {
    case WorkspaceScreen::createFirst:
      // The resolution must carry a type for this screen and for the worldbuilding body, as both
      // dereference it unchecked.
      return new CreateFirstEmptyState(*shown.type, createWith(*shown.type), this);
    case WorkspaceScreen::creatureEmpty:
      return new CreatureEmptyState(providers, shown.projectId, createWith(AssetType::creature), this);
    case WorkspaceScreen::projectOverview: {
      ProjectOverview::Actions actions;
      // Captures the container and a copy of the screens instead of this, because selecting the
      // new novel can retire this body while the flow is still running.
      actions.createNovel = [providers = &providers, screens = m_screens](QString title) {
        return createNovelInOpenProject(providers, screens, std::move(title));
      };
      actions.search = [&providers](QWidget* context) {
        // The session is read when the search is opened, not when the overview is built.
        openProjectSearch(context, providers, readOpenProjectSession(providers));
      };
      return new ProjectOverview(providers, shown.section, true, std::move(actions), this);
    }
    case WorkspaceScreen::selectionOverview:
      return new ProjectOverview(providers, std::nullopt, false, {}, this);
    case WorkspaceScreen::worldbuildingBody:
      return m_screens.worldbuildingBody(providers, shown.assetId, *shown.type, shown.section);
    default:
      // Serves the screens without a case of their own, such as character and story. A missing
      // asset id becomes an empty string, and m_selectSection lets the screen ask for another
      // section.
      return m_screens.assetWorkspace(providers, shown.screen, shown.assetId.value_or(QString()), shown.section,
                                      m_selectSection);
  }
}

}  // namespace zelk
