#pragma once
// A small turning arc that stands in for an icon while something runs.
#include <QWidget>

class QTimer;

namespace zelk {

class SmallSpinner final : public QWidget {
  Q_OBJECT

 public:
  explicit SmallSpinner(int size = 16, qreal stroke = 2.0, QWidget* parent = nullptr);
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer* m_timer;
  QColor m_color;
  qreal m_stroke;
  int m_angle = 0;
};

}  // namespace zelk
