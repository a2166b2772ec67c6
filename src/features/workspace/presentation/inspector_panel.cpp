#include "features/workspace/presentation/inspector_panel.h"

namespace zelk {

InspectorPanel::InspectorPanel(QWidget* parent)
    : WorkspacePane(QStringLiteral("inspector-panel"), QStringLiteral("Inspector"),
                    QStringLiteral("Nothing selected."), parent) {}

}  // namespace zelk
