#pragma once
// The drag handle along a side panel's right edge: a 6-wide strip with a
// 1-wide divider. A drag asks for the width the panel had when the drag
// began plus the pointer's horizontal travel; the controller clamps it.
#include <QWidget>

#include <functional>
#include <optional>

namespace zelk {

class ResizeHandle final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 6;

  ResizeHandle(std::function<void(double)> widthChanged, QWidget* parent = nullptr);
  // The width a drag starting now measures from.
  void setPanelWidth(double width) { m_panelWidth = width; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(double)> m_widthChanged;
  double m_panelWidth = 0;
  std::optional<double> m_startX;
  std::optional<double> m_startWidth;
};

}  // namespace zelk
