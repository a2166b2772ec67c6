#pragma once
// Whether a widget's focus came from the keyboard (or the program), which is
// when focus decorations show. Focus given by opening a window or by a mouse
// press draws none; coming back to the window keeps what was there.
#include <QFocusEvent>

namespace zelk {

class ZelkKeyboardFocus {
 public:
  // Whether the focus the widget holds now came from the keyboard.
  explicit ZelkKeyboardFocus(bool fromKeyboard = false) : m_keyboard(fromKeyboard) {}
  void focusIn(const QFocusEvent& event) {
    const Qt::FocusReason reason = event.reason();
    if (reason == Qt::ActiveWindowFocusReason) return;
    m_keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                 reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
  }
  void focusOut(const QFocusEvent& event) {
    if (event.reason() != Qt::ActiveWindowFocusReason) m_keyboard = false;
  }
  bool fromKeyboard() const { return m_keyboard; }

 private:
  bool m_keyboard = false;
};

}  // namespace zelk
