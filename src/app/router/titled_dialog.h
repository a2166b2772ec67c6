#pragma once
#include <QString>

class QDialog;
class QVBoxLayout;

namespace zelk {

// The frame the account dialogs share: the dialog's object name, its window
// title repeated as a heading in the theme's title style, and the column the
// caller fills below it.
QVBoxLayout* setUpTitledDialog(QDialog& dialog, const QString& objectName, const QString& title);

}  // namespace zelk
