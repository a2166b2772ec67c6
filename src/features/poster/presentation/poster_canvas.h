#pragma once
// Shows a poster's stack scaled to the space it is given. With a bounded
// space w × h the stack is widened by stretch = (w ÷ h) ÷ (W ÷ H), clamped to
// 1.0 … 1.4, laid out at W × stretch by H design units, scaled uniformly to
// fit and centred on the canvas colour. Unbounded (inside a scroll area) it
// shows at its design size, unscaled and unstretched. The stack stays live
// (see stageInView), so clicks and typing land where they are drawn at any
// scale.
#include <QGraphicsView>
#include <QSizeF>

class QGraphicsProxyWidget;

namespace zelk {

class PosterStack;

class PosterCanvas final : public QGraphicsView {
  Q_OBJECT

 public:
  static constexpr double kMaxStretch = 1.4;

  // The stretch for a space of `offered` on a design of `design`.
  static double stretchFor(QSizeF offered, QSizeF design);

  // Takes `stack`. `bounded` false: the design size, as inside a scroll area.
  explicit PosterCanvas(PosterStack* stack, bool bounded = true, QWidget* parent = nullptr);

  PosterStack* stack() const { return m_stack; }
  // The uniform scale from design units to the view's pixels.
  double scale() const { return m_scale; }
  // Where the stack is drawn, in the view's coordinates.
  QRectF drawnRect() const;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  PosterStack* m_stack;
  QGraphicsProxyWidget* m_proxy;
  bool m_bounded;
  double m_scale = 1.0;
};

}  // namespace zelk
