#pragma once
#include <QColor>

class QPainter;
class QRectF;

namespace zelk {

// The inner ring of a keyboard-focused filled button: a rounded rectangle
// 3 inside the button's edge, stroked 1.5 wide in a colour that contrasts
// with the accent.
struct ZelkFocusRingPainter {
  QColor ringColor;
  double cornerRadius = 8;

  static constexpr double kInset = 3;
  static constexpr double kStrokeWidth = 1.5;

  // `buttonRect` is the whole button; the ring is drawn inside it.
  void paint(QPainter& painter, const QRectF& buttonRect) const;
  bool shouldRepaint(const ZelkFocusRingPainter& old) const { return old.ringColor != ringColor; }
};

}  // namespace zelk
