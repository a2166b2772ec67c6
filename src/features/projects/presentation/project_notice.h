#pragma once
#include <QString>

#include <exception>

class QWidget;

namespace zelk {

// Shows `text` at the foot of the window that holds `widget` for the usual
// time; a widget outside every window with notices shows nothing.
void showProjectNotice(const QWidget* widget, const QString& text);
// A failure or a refusal, as showProjectNotice but in the danger colour.
void showProjectFailureText(const QWidget* widget, const QString& text);
// `prefix` followed by the error's text, as the project screens report
// failures.
void showProjectFailure(const QWidget* widget, const QString& prefix, const std::exception_ptr& error);

}  // namespace zelk
