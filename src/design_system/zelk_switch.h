#pragma once
// An on/off switch: a check box drawn as a track with a knob, so code and
// tests keep the check box's state, signals and keys.
#include <QCheckBox>

class QPainter;

namespace zelk {

// A switch's track and knob in `area`, on or off, in the theme's colours.
void paintZelkSwitch(QPainter& painter, const QRect& area, bool on);

class ZelkSwitch final : public QCheckBox {
  Q_OBJECT

 public:
  explicit ZelkSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {44, 24}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The whole track takes the press, not only a check box's indicator.
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

}  // namespace zelk
