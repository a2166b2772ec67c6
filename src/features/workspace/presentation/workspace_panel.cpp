/*
 * Keeps the header, section strip and body in step with the open project, selection, intent and
 * section state. refresh() watches those providers, works out one presentation from them and
 * passes it down. A label picked in the strip or the body goes through selectSection() into the
 * section provider, and the new state comes back through refresh(). The body is either the empty
 * prompt or one resolver, which is kept as long as a project stays open.
 */
#include "features/workspace/presentation/workspace_panel.h"
#include "features/workspace/presentation/kept_edits_notice.h"
#include "features/workspace/presentation/log_record_notice.h"
#include "features/workspace/presentation/set_aside_logs_notice.h"
#include "features/workspace/presentation/workspace_notice_band.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_qt_style.h"
#include "features/workspace/application/workspace_centre_providers.h"
#include "features/workspace/domain/workspace_presentation.h"
#include "features/workspace/domain/workspace_resolution.h"
#include "features/workspace/presentation/empty_workspace.h"
#include "features/workspace/presentation/workspace_centre_parts.h"
#include "features/workspace/presentation/workspace_header.h"
#include "features/workspace/presentation/workspace_resolver.h"
#include "features/workspace/presentation/workspace_sections.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"
#include "shared/widgets/retire_widget.h"

#include <QVBoxLayout>

namespace zelk {

WorkspacePanel::WorkspacePanel(ProviderContainer& providers, WorkspaceScreens screens, QWidget* parent)
    : QFrame(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_screens(std::move(screens)),
      m_header(new WorkspaceHeader(
          [this](const QString& id) {
            return m_screens.favoriteButton ? m_screens.favoriteButton(m_watcher->container(), id) : nullptr;
          },
          [this](const QString& id) {
            // The project is read when the callback runs, so the deletion goes to the project open
            // at that moment. Without a project or a deleteCharacter entry nothing happens.
            const std::optional<QString> project = m_watcher->container().read(currentProjectIdProvider);
            if (project && m_screens.deleteCharacter) m_screens.deleteCharacter(this, m_watcher->container(), *project, id);
          },
          this)),
      m_sections(new WorkspaceSections([this](const QString& label) { selectSection(label); }, this)),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("workspace-panel"));
  setSurfaceRole(this, QStringLiteral("panel"));
  // The layout's focus commands land here.
  setFocusPolicy(Qt::StrongFocus);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  auto* notices = new WorkspaceNoticeBand(this);
  // The warning first: it is short, and the kept edits below it scroll.
  notices->addNotice(new LogRecordNotice(providers, notices));
  notices->addNotice(new SetAsideLogsNotice(providers, notices));
  notices->addNotice(new KeptEditsNotice(providers, notices));
  m_layout->addWidget(notices);
  m_layout->addWidget(m_header);
  m_layout->addWidget(m_sections);
  // The first refresh comes last because refresh() uses the header and strip and appends the body
  // to the layout, below the widgets added above.
  m_watcher->refreshNow();
}

void WorkspacePanel::selectSection(const QString& label) {
  // Nothing is changed in the widgets here. The label is activated for the kind that the last
  // refresh stored, and refresh() watches the same provider.
  m_watcher->notifier(workspaceSectionProvider)->activate(m_kind, label);
}

void WorkspacePanel::refresh() {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  const std::optional<SelectionModel> selection = m_watcher->watch(selectionProvider);
  const std::optional<WorkspaceTypeKey> intent = m_watcher->watch(workspaceIntentProvider);
  const WorkspaceSectionState sectionState = m_watcher->watch(workspaceSectionProvider);
  // A session that has no value counts as no open project, so the empty prompt is shown for it.
  const std::shared_ptr<ProjectSession> session = sessions.hasValue() ? *sessions.valueOrNull() : nullptr;
  std::optional<QString> projectId;
  if (session) projectId = session->manifest().projectId();

  const WorkspacePresentation& presentation =
      WorkspacePresentation::forAssetType(shownWorkspaceAssetType(selection, intent, projectId));
  const QString active = presentation.activeSection(sectionState);
  // Stored before the strip is presented, so that a label picked there is activated for the kind
  // on show.
  m_kind = presentation.kind;

  WorkspaceHeader::Content header;
  header.kind = presentation.kind;
  header.icon = presentation.icon;
  header.title = presentation.title;
  header.projectOpen = projectId.has_value();
  if (session) header.projectName = session->manifest().name();
  // A selection that does not belong to the open project leaves the character fields of the header
  // at their defaults.
  if (selectionBelongs(selection, projectId) && selection->type == AssetType::character) {
    header.characterId = selection->entityId;
    const AsyncValue<std::optional<QString>> name =
        m_watcher->watch(workspaceCharacterNameProvider(selection->entityId));
    // There are two levels here: the pointer is null until a value is there, and the value itself
    // may hold no name.
    if (const std::optional<QString>* loaded = name.valueOrNull()) header.characterName = *loaded;
  }
  m_header->present(header);
  m_sections->present(presentation, active);

  if (!projectId) {
    // Cleared first, since the resolver is the body about to be retired and resolver() must not
    // hand it out. A prompt already on show is kept.
    m_resolver = nullptr;
    if (qobject_cast<EmptyWorkspace*>(m_body) != nullptr) return;
    retireWidget(m_body);
    m_body = new EmptyWorkspace(this);
    m_layout->addWidget(m_body, 1);
    return;
  }
  if (m_resolver != nullptr) {
    // Only the section is passed on, because the resolver watches the session, selection and
    // intent itself.
    m_resolver->setSection(active);
    return;
  }
  retireWidget(m_body);
  m_resolver = new WorkspaceResolver(m_watcher->container(), m_screens, active,
                                     [this](const QString& label) { selectSection(label); }, this);
  m_body = m_resolver;
  m_layout->addWidget(m_body, 1);
}

}  // namespace zelk
