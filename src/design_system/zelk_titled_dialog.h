#pragma once
#include <QString>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;

namespace zelk {

// The frame the app's small dialogs share: the dialog's object name, its window
// title repeated as a heading in the theme's title style, and the column the
// caller fills below it.
QVBoxLayout* setUpTitledDialog(QDialog& dialog, const QString& objectName, const QString& title);

// A question in that frame: its text below the heading; its buttons go into
// the row handed back, which is already in the dialog.
QHBoxLayout* setUpTitledQuestion(QDialog& dialog, const QString& objectName, const QString& title,
                                 const QString& body);

}  // namespace zelk
