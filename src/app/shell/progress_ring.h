#pragma once
// An indeterminate circular progress indicator in the accent colour.
#include <QWidget>

class QTimer;

namespace zelk {

class ProgressRing final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 36;

  explicit ProgressRing(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer* m_timer;
  int m_angle = 0;
};

}  // namespace zelk
