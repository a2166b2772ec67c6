#include "features/workspace/presentation/project_status_bar.h"

#include "core/state/provider_watcher.h"
#include "features/projects/application/project_status_figures.h"
#include "features/projects/domain/project_status_figure_texts.h"
#include "features/workspace/domain/workspace_board_crumbs.h"
#include "features/workspace/presentation/workspace_status_bar.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "features/workspace_contract/domain/workspace_type_label.h"
#include "project_store/persistence/typed_draft_words.h"
#include "project_store/selection/selection_controller.h"

#include <QVBoxLayout>

namespace zelk {

QStringList projectStatusSegments(const QString& projectId, const QString& projectName,
                                  const WorkspaceTabsState& tabs, const std::optional<WorkspaceTypeKey>& intent,
                                  const WorkspaceSectionState& sections) {
  QStringList segments{projectName};
  if (const WorkspaceTab* tab = tabs.activeTab()) {
    segments << workspaceTypeLabel(tab->assetType) << tab->title;
    return segments;
  }
  std::optional<AssetType> kind;
  if (intent && intent->workspaceKey == projectId) kind = intent->type;
  const QStringList crumbs = workspaceBoardCrumbs(kind, sections);
  if (crumbs.isEmpty()) {
    segments << QStringLiteral("Overview");
  } else {
    segments << crumbs;
  }
  return segments;
}

ProjectStatusBar::ProjectStatusBar(ProviderContainer& providers, QString projectId, QString projectName,
                                   QWidget* parent)
    : QWidget(parent),
      m_projectId(std::move(projectId)),
      m_projectName(std::move(projectName)),
      m_bar(new WorkspaceStatusBar(this)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("project-status-bar"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_bar);
  m_watcher->refreshNow();
}

void ProjectStatusBar::refresh() {
  const WorkspaceTabsState tabs = m_watcher->watch(workspaceTabsProvider);
  const AsyncValue<ProjectOverviewData> figures = m_watcher->watch(projectStatusFiguresProvider(m_projectId));
  const std::optional<WorkspaceTypeKey> intent = m_watcher->watch(workspaceIntentProvider);
  // The sections matter only to the board shown while no tab is active.
  const WorkspaceSectionState sections =
      tabs.activeTab() == nullptr ? m_watcher->watch(workspaceSectionProvider) : WorkspaceSectionState{};
  const std::map<QString, std::int64_t> typed = m_watcher->watch(typedDraftWordsProvider);
  const ProjectOverviewData* data = figures.valueOrNull();
  m_bar->setContent(projectStatusSegments(m_projectId, m_projectName, tabs, intent, sections),
                    data != nullptr ? projectStatusFigureTexts(*data, typed) : QStringList());
}

}  // namespace zelk
