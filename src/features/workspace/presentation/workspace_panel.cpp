#include "features/workspace/presentation/workspace_panel.h"

#include "design_system/zelk_qt_style.h"
#include "features/projects/presentation/project_overview_poster.h"

#include <QVBoxLayout>

namespace zelk {

WorkspacePanel::WorkspacePanel(ProviderContainer& providers, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("workspace-panel"));
  setSurfaceRole(this, QStringLiteral("panel"));
  // The layout's focus commands land here.
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ProjectOverviewPoster(providers, this), 1);
}

}  // namespace zelk
