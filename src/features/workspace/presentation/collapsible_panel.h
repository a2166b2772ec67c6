#pragma once
// The 28-wide strip a collapsed side panel leaves: its label turned a
// quarter clockwise; a tap anywhere on it calls the tap action.
#include <QWidget>

#include <functional>

namespace zelk {

class CollapsiblePanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 28;

  CollapsiblePanel(const QString& label, std::function<void()> tapped, QWidget* parent = nullptr);
  QString label() const { return m_label; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString m_label;
  std::function<void()> m_tapped;
};

}  // namespace zelk
