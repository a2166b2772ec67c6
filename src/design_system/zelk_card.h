#pragma once
// The card: a `surface` box with a 1-wide `border` edge and radius 12 around
// one child. With a tap action it reacts to the mouse and the keyboard.
#include "design_system/zelk_keyboard_focus.h"

#include <QMargins>
#include <QWidget>

#include <functional>

namespace zelk {

class ZelkCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRadius = 12;
  static constexpr int kBorderWidth = 1;

  // The card takes ownership of `child`.
  explicit ZelkCard(QWidget* child, QMargins padding = QMargins(16, 16, 16, 16), std::function<void()> onTap = {},
                    QWidget* parent = nullptr);

  QWidget* child() const { return m_child; }
  QMargins padding() const { return m_padding; }
  void setOnTap(std::function<void()> onTap);
  bool isTappable() const { return static_cast<bool>(m_onTap); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QWidget* m_child;
  QMargins m_padding;
  std::function<void()> m_onTap;
  bool m_pressed = false;
  ZelkKeyboardFocus m_focus;
};

}  // namespace zelk
