/*
 * Paints one line of text, cut at the right to the current width each time it is drawn, while
 * text() keeps the full string. Screen readers get that full string through the accessible name.
 */
#include "features/dashboard/presentation/elided_label.h"

#include <QPainter>

namespace zelk {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(text);
}

void ElidedLabel::setText(const QString& text) {
  m_text = text;
  setAccessibleName(text);
  // A new text changes the preferred width, so the layout must ask again; a new colour only needs
  // a repaint.
  updateGeometry();
  update();
}

void ElidedLabel::setColor(const QColor& color) {
  m_color = color;
  update();
}

QSize ElidedLabel::sizeHint() const {
  // The spare pixel keeps rounding from eliding text at its preferred width.
  return {fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
  painter.setFont(font());
  const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace zelk
