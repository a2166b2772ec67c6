/*
 * Builds the common frame of small dialogs; the question form calls the plain one first, then adds
 * its text and an empty button row.
 */
#include "design_system/zelk_titled_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

QVBoxLayout* setUpTitledDialog(QDialog& dialog, const QString& objectName, const QString& title) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(title);
  // Passing the dialog installs the layout on it and gives it ownership, so the dialog must not
  // have a layout yet.
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);
  auto* heading = new QLabel(title, &dialog);
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  return layout;
}

QHBoxLayout* setUpTitledQuestion(QDialog& dialog, const QString& objectName, const QString& title,
                                 const QString& body) {
  auto* layout = setUpTitledDialog(dialog, objectName, title);
  auto* text = new QLabel(body, &dialog);
  text->setWordWrap(true);
  setTextRole(text, ZelkTextRole::bodyMedium);
  layout->addWidget(text);
  layout->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  // The stretch comes first and takes the spare width, pushing buttons added later to the row's
  // far end.
  buttons->addStretch();
  layout->addLayout(buttons);
  return buttons;
}

}  // namespace zelk
