#pragma once
// The keys every dialog of the program answers to, installed once on the
// application so that no dialog has to remember them:
// - when a dialog shows, its first text field takes the focus, unless the
//   dialog gave it to a field itself;
// - Enter confirms what was typed: the dialog's default button, else its one
//   filled button, becomes the button Enter presses, so Enter never lands on
//   the first button of the row (a Cancel or a Remove);
// - Escape in a dialog where something was typed asks before throwing it
//   away ("discard-typed-dialog"); Cancel and the window's close still
//   close at once, as the user asked.
class QObject;

namespace zelk {

void installDialogKeys(QObject* application);

}  // namespace zelk
