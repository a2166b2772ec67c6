/*
 * Supplies the explorer's object name, title and description to WorkspacePane, which does the
 * rest.
 */
#include "features/workspace/presentation/explorer_panel.h"

namespace zelk {

ExplorerPanel::ExplorerPanel(QWidget* parent)
    : WorkspacePane(QStringLiteral("explorer-panel"), QStringLiteral("Explorer"),
                    QStringLiteral("The project's stories, characters and worlds are listed here."), parent) {}

}  // namespace zelk
