#include "design_system/zelk_inner_edge.h"

#include <QPainter>
#include <QPen>

namespace zelk {

void paintInnerEdge(QPainter& painter, const QRectF& box, double radius, const QColor& color, double width) {
  const double half = width / 2;
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box.adjusted(half, half, -half, -half), radius - half, radius - half);
}

}  // namespace zelk
