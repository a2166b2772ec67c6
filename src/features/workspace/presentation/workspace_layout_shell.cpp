#include "features/workspace/presentation/workspace_layout_shell.h"

#include "core/state/provider_container.h"
#include "features/workspace/application/layout_shell_commands.h"
#include "features/workspace/presentation/workspace_pane.h"
#include "features/workspace/presentation/workspace_panel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>

namespace zelk {

namespace {

// A column that holds a pane (the centre: tab strip over the workspace
// pane) hands the focus to the pane, not to the strip.
void focusInto(QWidget* pane) {
  if (pane->focusPolicy() != Qt::NoFocus) {
    pane->setFocus(Qt::ShortcutFocusReason);
    return;
  }
  if (auto* centre = pane->findChild<WorkspacePanel*>()) {
    centre->setFocus(Qt::ShortcutFocusReason);
    return;
  }
  if (auto* inner = pane->findChild<WorkspacePane*>()) {
    inner->setFocus(Qt::ShortcutFocusReason);
    return;
  }
  for (QWidget* child : pane->findChildren<QWidget*>()) {
    if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(pane)) {
      child->setFocus(Qt::ShortcutFocusReason);
      return;
    }
  }
}

}  // namespace

WorkspaceLayoutShell::WorkspaceLayoutShell(ProviderContainer& providers, QWidget* explorer, QWidget* centre,
                                           QWidget* inspector, QWidget* parent)
    : QWidget(parent), m_explorer(explorer), m_centre(centre), m_inspector(inspector) {
  setObjectName(QStringLiteral("workspace-layout-shell"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  splitter->setHandleWidth(1);
  splitter->addWidget(explorer);
  splitter->addWidget(centre);
  splitter->addWidget(inspector);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 0);
  splitter->setSizes({kExplorerWidth, 600, kInspectorWidth});
  layout->addWidget(splitter);

  QPointer<WorkspaceLayoutShell> self(this);
  m_commands = providers.listen(layoutShellCommandsProvider,
                                [self](const std::shared_ptr<const LayoutShellCommand>& command) {
                                  if (!self || !command) return;
                                  switch (command->kind) {
                                    case LayoutShellCommandKind::focusExplorer:
                                      focusInto(self->m_explorer);
                                      break;
                                    case LayoutShellCommandKind::focusWorkspace:
                                      focusInto(self->m_centre);
                                      break;
                                    case LayoutShellCommandKind::focusInspector:
                                      focusInto(self->m_inspector);
                                      break;
                                    case LayoutShellCommandKind::openLayoutMenu:
                                      // The preset menu comes with the layout presets.
                                      break;
                                  }
                                });
}

WorkspaceLayoutShell::~WorkspaceLayoutShell() = default;

}  // namespace zelk
