/*
 * Draws the narrow strip with its label turned sideways and runs the given action when the left
 * button is released over it. The label also supplies the object name, tooltip and accessible
 * name.
 */
#include "features/workspace/presentation/collapsible_panel.h"

#include "design_system/zelk_theme_context.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelk {

CollapsiblePanel::CollapsiblePanel(const QString& label, std::function<void()> tapped, QWidget* parent)
    : QWidget(parent), m_label(label), m_tapped(std::move(tapped)) {
  setObjectName(QStringLiteral("collapsed-panel-") + label.toLower());
  setFixedWidth(kWidth);
  setToolTip(QStringLiteral("Open ") + label);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint on enter and leave, which the underMouse() fill in paintEvent depends on.
  setAttribute(Qt::WA_Hover, true);
  setAccessibleName(QStringLiteral("Open ") + label);
}

void CollapsiblePanel::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.fillRect(rect(), underMouse() ? palette.surfaceHigh : palette.panel);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font = this->font();
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  painter.setFont(font);
  painter.setPen(palette.textSecondary);
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(90);
  // The origin is now the centre and the axes are turned, so width and height swap: a 28 by 400
  // strip gives a box from (-200, -14), 400 long and 28 high.
  const QRectF box(-height() / 2.0, -width() / 2.0, height(), width());
  painter.drawText(box, Qt::AlignCenter, m_label);
}

void CollapsiblePanel::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the strip before releasing cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tapped) {
    m_tapped();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelk
