/*
 * Builds a centred icon, title and hint that ask the user to open a project; it is static, with no
 * actions or state.
 */
#include "features/workspace/presentation/empty_workspace.h"

#include "features/workspace/presentation/workspace_centre_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

EmptyWorkspace::EmptyWorkspace(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-empty"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  // Paired with the stretch at the end, so the spare height is split evenly and the group stays
  // centred.
  column->addStretch(1);
  column->addWidget(centreIcon(QStringLiteral("workspace_grid_view"), 40, this), 0, Qt::AlignHCenter);
  column->addSpacing(12);
  column->addWidget(centreTitle(QStringLiteral("Workspace"), QStringLiteral("workspace-empty-title"), this));
  column->addSpacing(6);
  auto* hint =
      centreHint(QStringLiteral("Buka proyek untuk bekerja di Novel, Character, atau Worldbuilding."), this);
  // centreHint takes no object name, unlike centreTitle, so it is set here.
  hint->setObjectName(QStringLiteral("workspace-empty-hint"));
  column->addWidget(hint);
  column->addStretch(1);
}

}  // namespace zelk
