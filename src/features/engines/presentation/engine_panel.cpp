/*
 * Builds a heading and one label per line in a column, and reads those lines back through the
 * object name the labels share.
 */
#include "features/engines/presentation/engine_panel.h"

#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

EnginePanel::EnginePanel(const QString& title, const QStringList& lines, QWidget* parent) : QWidget(parent) {
  // A plain QWidget subclass needs this attribute to paint a style sheet background.
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(8);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("engine-panel-title"));
  setTextRole(heading, ZelkTextRole::headlineSmall);
  column->addWidget(heading, 0, Qt::AlignLeft);
  for (const QString& line : lines) {
    auto* figure = new QLabel(line, this);
    figure->setObjectName(QStringLiteral("engine-panel-line"));
    setTextRole(figure, ZelkTextRole::bodyLarge);
    column->addWidget(figure, 0, Qt::AlignLeft);
  }
  column->addStretch(1);
}

// The name must match the one set in the constructor; the heading has another name and is left
// out.
QStringList EnginePanel::lines() const {
  QStringList shown;
  for (const QLabel* line : findChildren<QLabel*>(QStringLiteral("engine-panel-line"))) shown << line->text();
  return shown;
}

}  // namespace zelk
