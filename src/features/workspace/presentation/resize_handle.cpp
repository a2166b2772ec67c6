#include "features/workspace/presentation/resize_handle.h"

#include "design_system/zelk_theme_context.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelk {

ResizeHandle::ResizeHandle(std::function<void(double)> widthChanged, QWidget* parent)
    : QWidget(parent), m_widthChanged(std::move(widthChanged)) {
  setObjectName(QStringLiteral("resize-handle"));
  setFixedWidth(kWidth);
  setCursor(Qt::SplitHCursor);
}

void ResizeHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRectF((width() - 1) / 2.0, 0, 1, height()), ZelkThemeContext::palette().divider);
}

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_startX = event->globalPosition().x();
  m_startWidth = m_panelWidth;
  event->accept();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!m_startX || !m_startWidth || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  if (m_widthChanged) m_widthChanged(*m_startWidth + (event->globalPosition().x() - *m_startX));
  event->accept();
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
  m_startX.reset();
  m_startWidth.reset();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelk
