#pragma once
// Small pieces the character mode cards and dialogs share: wrapped labels,
// columns, failure notices, running a dialog opened with open(), and the
// dialog with one text field.
#include "shared/widgets/themed_label.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <qcoro/qcorotask.h>

class QDialog;
class QDialogButtonBox;
class QWidget;

namespace zelk {

ThemedLabel* modeWrappedText(const QString& value, int size, int weight, ThemedLabel::ColorRole color = primaryText);
// The failure being handled, as a notice words it for the user.
QString modeFailureMessage();
// `text` as a notice of the widget's window; nothing without a widget.
void modeNotice(QWidget* widget, const QString& text);
QWidget* modeColumn(std::initializer_list<QWidget*> items, int spacing = 2);
// Runs a dialog opened with open(); Rejected when it went away first.
// `onAccepted` reads the dialog's fields while it still exists.
QCoro::Task<int> runModeDialog(QDialog* dialog, std::function<void()> onAccepted = {});
// The dialog's "Cancel" and accepting buttons, the latter its default.
QDialogButtonBox* modeDialogButtons(QDialog* dialog, const QString& acceptLabel);

// A dialog with one text field; the trimmed text when accepted.
QCoro::Task<std::optional<QString>> promptText(QWidget* parent, QString objectName, QString title, QString label,
                                               QString acceptLabel);

}  // namespace zelk
