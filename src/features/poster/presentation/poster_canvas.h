#pragma once
// Shows a poster's stack scaled to the space it is given. With a bounded
// space w × h the stack is widened by stretch = (w ÷ h) ÷ (W ÷ H), clamped to
// 1.0 … 1.4, laid out at W × stretch by H design units, scaled uniformly to
// fit and centred on the canvas colour. It is never drawn smaller than its
// design size (kMinScale), where its smallest text still reads: a space too
// small for that shows it at that scale, widened to the space's width where
// it can be, and scrolls. Unbounded (inside a scroll area) it shows at its
// design size, unscaled and unstretched. The stack stays live (see
// stageInView), so clicks and typing land where they are drawn at any scale.
#include <QGraphicsView>
#include <QSizeF>

class QGraphicsProxyWidget;

namespace zelk {

class PosterStack;

class PosterCanvas final : public QGraphicsView {
  Q_OBJECT

 public:
  static constexpr double kMaxStretch = 1.4;
  // One design unit to a pixel at least: with the poster type scale's floor
  // of 11 units, no poster text shows under 11 px.
  static constexpr double kMinScale = 1.0;

  // The stretch for a space of `offered` on a design of `design`.
  static double stretchFor(QSizeF offered, QSizeF design);

  // Takes `stack`. `bounded` false: the design size, as inside a scroll area.
  explicit PosterCanvas(PosterStack* stack, bool bounded = true, QWidget* parent = nullptr);

  PosterStack* stack() const { return m_stack; }
  // The least stretch the poster is laid out at, for a design whose texts
  // at the smallest poster size need wider panels than its design width
  // gives; 1.0 unless set.
  void setMinimumStretch(double stretch);
  // The uniform scale from design units to the view's pixels.
  double scale() const { return m_scale; }
  // Where the stack is drawn, in the viewport's coordinates (scrolled with
  // it when the poster scrolls).
  QRectF drawnRect() const;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  PosterStack* m_stack;
  QGraphicsProxyWidget* m_proxy;
  bool m_bounded;
  double m_minimumStretch = 1.0;
  double m_scale = 1.0;
};

}  // namespace zelk
