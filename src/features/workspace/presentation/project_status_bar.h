#pragma once
// The foot of the desktop shell while a project is open: where the user is
// (project name, then the board's crumbs or the active tab) and the
// project's live figures.
#include "features/workspace_contract/domain/workspace_section_state.h"
#include "features/workspace_contract/domain/workspace_tabs_state.h"
#include "project_store/selection/workspace_type_key.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class WorkspaceStatusBar;

// The trail of the bar. `sections` is read only when no tab is active.
QStringList projectStatusSegments(const QString& projectId, const QString& projectName,
                                  const WorkspaceTabsState& tabs, const std::optional<WorkspaceTypeKey>& intent,
                                  const WorkspaceSectionState& sections);

class ProjectStatusBar final : public QWidget {
  Q_OBJECT

 public:
  ProjectStatusBar(ProviderContainer& providers, QString projectId, QString projectName, QWidget* parent = nullptr);

  WorkspaceStatusBar* bar() const { return m_bar; }

 private:
  void refresh();

  QString m_projectId;
  QString m_projectName;
  WorkspaceStatusBar* m_bar;
  ProviderWatcher* m_watcher;
};

}  // namespace zelk
