/*
 * Builds a framed column of a title, a wrapped hint and an empty inner column, which subclasses
 * fill through body().
 */
#include "features/workspace/presentation/workspace_pane.h"

#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

WorkspacePane::WorkspacePane(const QString& objectName, const QString& heading, const QString& emptyText,
                             QWidget* parent)
    : QFrame(parent), m_body(new QVBoxLayout) {
  setObjectName(objectName);
  setSurfaceRole(this, QStringLiteral("panel"));
  // The layout's focus commands land here.
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(8);
  auto* title = new QLabel(heading, this);
  title->setObjectName(objectName + QStringLiteral("-heading"));
  setTextRole(title, ZelkTextRole::titleSmall);
  layout->addWidget(title);
  auto* empty = new QLabel(emptyText, this);
  empty->setObjectName(objectName + QStringLiteral("-empty"));
  empty->setWordWrap(true);
  setFieldHint(empty);
  layout->addWidget(empty);
  // m_body is created without a parent, so adding it here hands it to the outer layout. The
  // stretch after it keeps the heading, hint and body together at the top.
  layout->addLayout(m_body);
  layout->addStretch(1);
}

}  // namespace zelk
