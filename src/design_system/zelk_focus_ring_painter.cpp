#include "design_system/zelk_focus_ring_painter.h"

#include <QPainter>
#include <QPen>

namespace zelk {

void ZelkFocusRingPainter::paint(QPainter& painter, const QRectF& buttonRect) const {
  const QRectF ring = buttonRect.adjusted(kInset, kInset, -kInset, -kInset);
  if (ring.width() <= 0 || ring.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ringColor, kStrokeWidth);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The stroke is centred on the path: pull the path in by half the stroke
  // so the ring keeps to the shrunk rectangle.
  const double half = kStrokeWidth / 2;
  painter.drawRoundedRect(ring.adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
  painter.restore();
}

}  // namespace zelk
