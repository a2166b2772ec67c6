#pragma once
// A switch fixed in one position: it is enabled and takes presses, but a
// press changes nothing, so it always shows the position it was made with.
#include <QAbstractButton>

namespace zelk {

class PreviewSwitch final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PreviewSwitch(bool on, QWidget* parent = nullptr);

  bool isOn() const { return m_on; }
  QSize sizeHint() const override { return {44, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_on;
};

}  // namespace zelk
