#pragma once
// The sheet of a poster: children placed at rectangles of the design canvas.
// Widened by the canvas's stretch, every placed child has its left edge,
// right edge and width multiplied by the stretch, its top and height kept:
// a wider window widens panels and gaps alike, heights stay fixed.
#include <QRectF>
#include <QWidget>

#include <vector>

namespace zelk {

// Where a child placed at `design` (left, top, width, height in design
// units) is drawn at `stretch`. Every poster places its panels through this.
QRectF posterPlacement(const QRectF& design, double stretch);

// A rectangle from its left, top, right and bottom edges, as posters are
// declared.
inline QRectF posterRect(double left, double top, double right, double bottom) {
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

class PosterStack final : public QWidget {
  Q_OBJECT

 public:
  explicit PosterStack(QSizeF designSize, QWidget* parent = nullptr);

  // Takes `child` and places it at `design`; later children lie above.
  void place(QWidget* child, const QRectF& design);
  // A child that is not placed: it fills the stack, below the placed ones.
  void addBackground(QWidget* child);

  QSizeF designSize() const { return m_designSize; }
  double stretch() const { return m_stretch; }
  // Sizes the stack to the design size widened by `stretch` and places the
  // children again; only a different factor does anything.
  void setStretch(double stretch);

 Q_SIGNALS:
  void stretchChanged(double stretch);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  struct Placed {
    QWidget* child;
    QRectF design;
  };
  QSizeF m_designSize;
  double m_stretch = 1.0;
  std::vector<Placed> m_placed;
  std::vector<QWidget*> m_backgrounds;
};

}  // namespace zelk
