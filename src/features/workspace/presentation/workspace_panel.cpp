#include "features/workspace/presentation/workspace_panel.h"

namespace zelk {

WorkspacePanel::WorkspacePanel(QWidget* parent)
    : WorkspacePane(QStringLiteral("workspace-panel"), QStringLiteral("Workspace"),
                    QStringLiteral("Choose an entry in the explorer to work on it."), parent) {}

}  // namespace zelk
