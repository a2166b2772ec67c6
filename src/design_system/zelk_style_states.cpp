#include "design_system/zelk_style_states.h"

#include "design_system/zelk_keyboard_focus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

namespace zelk {

namespace {

constexpr char kKeyboardFocus[] = "zelkKeyboardFocus";
constexpr char kShowsHint[] = "zelkShowsHint";
constexpr char kHintWatched[] = "zelkHintWatched";
constexpr char kLayoutUnstyled[] = "zelkLayoutUnstyled";

// Sets a state; with `repolish`, has the style sheet look at the widget
// again (not needed while it is being polished anyway).
void setState(QWidget* widget, const char* name, bool value, bool repolish = true) {
  if (widget->property(name).toBool() == value) return;
  widget->setProperty(name, value);
  if (!repolish) return;
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

bool showsHint(QWidget* widget) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    return line->text().isEmpty() && !line->placeholderText().isEmpty();
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    return plain->document()->isEmpty() && !plain->placeholderText().isEmpty();
  }
  if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    return rich->document()->isEmpty() && !rich->placeholderText().isEmpty();
  }
  return false;
}

}  // namespace

void ZelkStyleStates::install() {
  static ZelkStyleStates* states = nullptr;
  if (states != nullptr) return;
  states = new ZelkStyleStates(qApp);
  qApp->installEventFilter(states);
  // Widgets polished before this only get polished again, without a Polish
  // event, when the style sheet changes.
  for (QWidget* widget : QApplication::allWidgets()) states->watchField(widget);
}

void ZelkStyleStates::watchField(QWidget* widget) {
  auto* line = qobject_cast<QLineEdit*>(widget);
  auto* plain = qobject_cast<QPlainTextEdit*>(widget);
  auto* rich = qobject_cast<QTextEdit*>(widget);
  if (line == nullptr && plain == nullptr && rich == nullptr) return;
  if (!widget->property(kHintWatched).toBool()) {
    widget->setProperty(kHintWatched, true);
    const auto refresh = [widget] { setState(widget, kShowsHint, showsHint(widget)); };
    if (line != nullptr) connect(line, &QLineEdit::textChanged, this, refresh);
    if (plain != nullptr) connect(plain, &QPlainTextEdit::textChanged, this, refresh);
    if (rich != nullptr) connect(rich, &QTextEdit::textChanged, this, refresh);
  }
  setState(widget, kShowsHint, showsHint(widget), false);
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
  } else if (type == QEvent::Polish && watched->isWidgetType()) {
    watchField(static_cast<QWidget*>(watched));
    // An item view may have laid out its rows before it was first styled,
    // and it does so again only when its style changes later: rows would
    // overlap. Lay them out once more when it is shown.
    if (qobject_cast<QAbstractItemView*>(watched) != nullptr) watched->setProperty(kLayoutUnstyled, true);
  } else if (type == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    // The placeholder may have been set since the field was polished.
    if (widget->property(kHintWatched).toBool()) setState(widget, kShowsHint, showsHint(widget));
    if (widget->property(kLayoutUnstyled).toBool()) {
      widget->setProperty(kLayoutUnstyled, QVariant());
      static_cast<QAbstractItemView*>(widget)->doItemsLayout();
    }
  }
  return false;
}

}  // namespace zelk
