#pragma once
// The filled accent button. Without a press action it is disabled.
#include "design_system/zelk_keyboard_focus.h"

#include <QAbstractButton>

#include <functional>

namespace zelk {

class ZelkButton final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kMinimumHeight = 40;
  static constexpr int kHorizontalPadding = 18;
  static constexpr int kRadius = 8;
  static constexpr int kIconSize = 17;
  static constexpr int kIconGap = 8;

  explicit ZelkButton(const QString& label, std::function<void()> onPressed = {}, const QString& iconName = {},
                      QWidget* parent = nullptr);

  void setOnPressed(std::function<void()> onPressed);
  const QString& iconName() const { return m_iconName; }
  // True while the keyboard-focus border and ring are drawn: the focus came
  // from the keyboard or the program, not from opening the window.
  bool showsFocusRing() const { return hasFocus() && isEnabled() && m_focus.fromKeyboard(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QFont labelFont() const;
  int iconPart() const;
  void themeChanged();

  std::function<void()> m_onPressed;
  QString m_iconName;
  ZelkKeyboardFocus m_focus;
};

}  // namespace zelk
