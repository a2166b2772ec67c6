/*
 * Lays out an icon, a title, a fixed note and the screen's name as one centred column.
 */
#include "features/workspace/presentation/workspace_stand_in_page.h"

#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/workspace/presentation/workspace_centre_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

WorkspaceStandInPage::WorkspaceStandInPage(const QString& screen, const QString& title, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-stand-in-") + screen);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(8);
  // This stretch and the equal one at the end share the spare height, which keeps the block in the
  // vertical middle.
  column->addStretch(1);
  column->addWidget(centreIcon(QStringLiteral("construction"), 36, this), 0, Qt::AlignHCenter);
  column->addSpacing(8);
  column->addWidget(centreTitle(title, QStringLiteral("workspace-stand-in-title"), this));
  auto* note = centreHint(QStringLiteral("This workspace is not built yet."), this);
  note->setObjectName(QStringLiteral("workspace-stand-in-note"));
  column->addWidget(note);
  // The note and the name come from the same helper, so each gets its own object name afterwards
  // to tell them apart.
  auto* name = centreHint(screen, this);
  name->setObjectName(QStringLiteral("workspace-stand-in-screen"));
  column->addWidget(name);
  column->addStretch(1);
}

}  // namespace zelk
