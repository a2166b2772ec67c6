#pragma once
// Stacks its children top to bottom at the full width and makes the stack fit
// the height exactly, never scrolling: a stack shorter than the space
// stretches its last child over the rest, a taller one is scaled down
// uniformly (top edge kept, centred across). The children stay live widgets:
// they are drawn through a graphics proxy, so clicks land where they show.
#include <QGraphicsView>

#include <vector>

class QGraphicsProxyWidget;

namespace zelk {

class FillOrShrink final : public QGraphicsView {
  Q_OBJECT

 public:
  explicit FillOrShrink(double gap = 0, QWidget* parent = nullptr);

  // A box that lays `child` out at its full width and its own height and
  // only ever scales it down: a child that fits is not stretched but placed
  // at `anchor`, one that does not is shrunk towards `anchor`.
  static FillOrShrink* fitBox(QWidget* child, Qt::Alignment anchor);

  // Appends `child`; the view takes ownership.
  void addChild(QWidget* child);
  const std::vector<QWidget*>& children() const { return m_children; }

  double gap() const { return m_gap; }
  // A change (NaN counts as one) lays the stack out again.
  void setGap(double gap);

  // 1 while the stack fits; below 1 once it had to shrink.
  double scaleFactor() const { return m_scale; }
  // Lays the children out for the current size at once rather than on the
  // next turn of the event loop.
  void relayout();

  // It takes what its parent layout gives it; its children never ask.
  QSize sizeHint() const override { return {0, 0}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleRelayout();

  double m_gap;
  // Fill mode stretches the last child; a fit box places the stack instead.
  bool m_fills = true;
  Qt::Alignment m_anchor = Qt::AlignTop | Qt::AlignHCenter;
  double m_scale = 1.0;
  bool m_relayoutPending = false;
  std::vector<QWidget*> m_children;
  QWidget* m_stack;
  QGraphicsProxyWidget* m_proxy;
};

}  // namespace zelk
