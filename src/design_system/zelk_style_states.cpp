#include "design_system/zelk_style_states.h"

#include "design_system/zelk_keyboard_focus.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace zelk {

namespace {

constexpr char kKeyboardFocus[] = "zelkKeyboardFocus";

// Sets a state and has the style sheet look at the widget again.
void setState(QWidget* widget, const char* name, bool value) {
  if (widget->property(name).toBool() == value) return;
  widget->setProperty(name, value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace

void ZelkStyleStates::install() {
  static ZelkStyleStates* states = nullptr;
  if (states != nullptr) return;
  states = new ZelkStyleStates(qApp);
  qApp->installEventFilter(states);
}

bool ZelkStyleStates::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::FocusIn || type == QEvent::FocusOut) &&
      (qobject_cast<QPushButton*>(watched) != nullptr || qobject_cast<QToolButton*>(watched) != nullptr)) {
    auto* button = static_cast<QWidget*>(watched);
    ZelkKeyboardFocus focus(button->property(kKeyboardFocus).toBool());
    const auto& change = static_cast<const QFocusEvent&>(*event);
    if (type == QEvent::FocusIn) {
      focus.focusIn(change);
    } else {
      focus.focusOut(change);
    }
    setState(button, kKeyboardFocus, focus.fromKeyboard());
  }
  return false;
}

}  // namespace zelk
