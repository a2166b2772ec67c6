#pragma once
// Shows a poster's stack scaled to the space it is given. With a bounded
// space w × h the stack is widened by stretch = (w ÷ h) ÷ (W ÷ H), clamped to
// 1.0 … 1.4, laid out at W × stretch by H design units, scaled uniformly to
// fit and centred on the canvas colour: the whole sheet is seen at once.
// Where that scale sets a design unit under a pixel (its smallest text
// under 11 px), a control in a strip above the sheet switches to reading
// size and back (so do Ctrl+wheel and Ctrl+0): one design unit to a pixel
// (kMinScale), widened to the space's width where it can be, scrolled by
// wheel and Shift+wheel. Reading size starts at the sheet's top left, or,
// from Ctrl+wheel, with the spot under the pointer kept there. Ctrl+0 goes to
// the poster under the pointer, else to the one holding the keyboard focus.
// The choice is kept per poster kind. Unbounded
// (inside a scroll area) it shows at its design size, unscaled and
// unstretched. The stack stays live (see stageInView), so clicks and typing
// land where they are drawn at any scale.
#include <QGraphicsView>
#include <QSize>
#include <QSizeF>

#include <optional>
#include <vector>

class QGraphicsProxyWidget;
class QPushButton;
class QShortcut;

namespace zelk {

class PosterStack;

class PosterCanvas final : public QGraphicsView {
  Q_OBJECT

 public:
  static constexpr double kMaxStretch = 1.4;
  // One design unit to a pixel at reading size: with the poster type
  // scale's floor of 11 units, no poster text shows under 11 px there.
  static constexpr double kMinScale = 1.0;

  // The stretch for a space of `offered` on a design of `design`.
  static double stretchFor(QSizeF offered, QSizeF design);

  // Takes `stack`. `bounded` false: the design size, as inside a scroll area.
  explicit PosterCanvas(PosterStack* stack, bool bounded = true, QWidget* parent = nullptr);
  ~PosterCanvas() override;

  PosterStack* stack() const { return m_stack; }
  // The least stretch the poster is laid out at, for a design whose texts
  // at the smallest poster size need wider panels than its design width
  // gives; 1.0 unless set.
  void setMinimumStretch(double stretch);
  // The kind the size choice is kept under; shows the poster at the size
  // last chosen for it.
  void setKind(const QString& kind);
  const QString& kind() const { return m_kind; }
  // At reading size rather than the whole sheet; kept for the kind.
  bool readingSize() const { return m_reading; }
  // Reading size opens at the sheet's top left.
  void setReadingSize(bool reading);
  // The uniform scale from design units to the view's pixels.
  double scale() const { return m_scale; }
  // The scale the whole sheet is seen at in the space there is.
  double wholeScale() const { return m_wholeScale; }
  // Where the stack is drawn, in the viewport's coordinates (scrolled with
  // it when the poster scrolls).
  QRectF drawnRect() const;
  // The size control; shown only where the whole sheet reads smaller than
  // reading size.
  QPushButton* sizeControl() const { return m_sizeControl; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Gives Ctrl+0 to one poster of `window`: the one under the pointer, else
  // the one holding the focus.
  static void claimSizeShortcut(QWidget* window);
  static std::vector<PosterCanvas*>& liveCanvases();
  bool holdsFocus() const;
  void relayout();
  // `anchor`: the viewport's point whose spot of the sheet stays there;
  // none, the top left.
  void showSize(bool reading, std::optional<QPointF> anchor);
  void updateSizeControl();
  void placeSizeControl();
  void placeStrip();

  PosterStack* m_stack;
  QGraphicsProxyWidget* m_proxy;
  QPushButton* m_sizeControl = nullptr;
  QShortcut* m_sizeShortcut = nullptr;
  QMetaObject::Connection m_focusWatch;
  bool m_pointerOver = false;
  QString m_kind = QStringLiteral("poster");
  bool m_bounded;
  bool m_reading = false;
  double m_minimumStretch = 1.0;
  double m_scale = 1.0;
  double m_wholeScale = 1.0;
  QSize m_laidOutFor;
  int m_strip = 0;
  bool m_relayingOut = false;
};

}  // namespace zelk
