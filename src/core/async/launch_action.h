#pragma once
// Fire-and-forget for work a screen starts for the user. A failure that
// escapes the task reaches the user as the notice "<action> failed:
// <message>" at the foot of the window `anchor` was in, and the error hook
// as `launch` hands it on, so no failure is silent.
#include "core/async/launch.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace zelk::async {

// Shows the failure notice in the host of `anchor`, or of `window` when the
// anchor has gone (either may be null), and hands the error to the
// unhandled-error hook. For failures of work done at once, too. A read that
// failed because its database was closed is no failure: nothing is shown or
// handed on. Never throws.
void reportActionFailure(QWidget* anchor, QWidget* window, const QString& action, std::exception_ptr error) noexcept;

// The message a failure notice shows: userErrorText.
QString failureMessage(const std::exception_ptr& error);

namespace detail {

template <typename T>
QCoro::Task<void> guardedAction(QPointer<QWidget> anchor, QPointer<QWidget> window, QString action,
                                QCoro::Task<T> task) {
  try {
    co_await task;
  } catch (...) {
    reportActionFailure(anchor.data(), window.data(), action, std::current_exception());
  }
}

}  // namespace detail

// Runs `task` without anyone awaiting it; `action` names it for the user
// ("Create asset"). The window is remembered now, so a failure that comes
// after the anchor (a dialog, a card) went away is still shown.
template <typename T>
void launchAction(QWidget* anchor, const QString& action, QCoro::Task<T> task) {
  launch(detail::guardedAction(QPointer<QWidget>(anchor), QPointer<QWidget>(anchor ? anchor->window() : nullptr),
                               action, std::move(task)));
}

}  // namespace zelk::async
