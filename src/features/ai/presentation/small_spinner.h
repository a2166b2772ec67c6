#pragma once
// A small turning arc that stands in for an icon while something runs.
#include <QWidget>

#include <optional>

class QTimer;

namespace zelk {

class SmallSpinner final : public QWidget {
  Q_OBJECT

 public:
  explicit SmallSpinner(int size = 16, qreal stroke = 2.0, QWidget* parent = nullptr);
  // Without a colour of its own the arc takes the theme's accent, so a
  // loading state reads on any surface of either theme.
  void setColor(const QColor& color);
  QColor color() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer* m_timer;
  std::optional<QColor> m_color;
  qreal m_stroke;
  int m_angle = 0;
};

}  // namespace zelk
