#pragma once
// The centre pane of the workspace: the header of what is shown, the strip
// of its sections and, with a project open, the resolver's screen for the
// selection (without one, a prompt to open a project).
#include "features/workspace/presentation/workspace_screens.h"
#include "features/workspace_contract/domain/workspace_section_state.h"

#include <QFrame>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class WorkspaceHeader;
class WorkspaceResolver;
class WorkspaceSections;

class WorkspacePanel final : public QFrame {
  Q_OBJECT

 public:
  WorkspacePanel(ProviderContainer& providers, WorkspaceScreens screens, QWidget* parent = nullptr);

  WorkspaceHeader* header() const { return m_header; }
  WorkspaceSections* sections() const { return m_sections; }
  // None while no project is open.
  WorkspaceResolver* resolver() const { return m_resolver; }

 private:
  void refresh();
  void selectSection(const QString& label);

  ProviderWatcher* m_watcher;
  WorkspaceScreens m_screens;
  WorkspaceHeader* m_header;
  WorkspaceSections* m_sections;
  QVBoxLayout* m_layout;
  QWidget* m_body = nullptr;
  WorkspaceResolver* m_resolver = nullptr;
  WorkspaceKind m_kind = WorkspaceKind::novel;
};

}  // namespace zelk
