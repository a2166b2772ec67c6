#pragma once
// Awaiting a dialog opened with open() (window-modal, not blocking). The
// dialog is deleted once it closes, so what the caller needs from it is read
// as it finishes, not after the wait; and a dialog destroyed unfinished (its
// window closed under it) ends the wait too, so no flow is left suspended
// for ever.
#include "core/async/completer.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <utility>
#include <qcoro/qcorotask.h>

namespace zelk {

// What becomes of the dialog once it has answered: deleted, or kept to be
// opened again (its connections to this wait then go with the answer).
enum class DialogAfterAnswer { deleted, kept };

// What the dialog answered: `read` turns the result code into the answer
// while the dialog still holds its fields; a dialog destroyed unfinished
// answers `ifGone`.
template <typename T>
SharedFuture<T> dialogAnswer(QDialog* dialog, std::function<T(int)> read, T ifGone,
                             DialogAfterAnswer after = DialogAfterAnswer::deleted) {
  Completer<T> answer;
  auto connections = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
  connections->first = QObject::connect(
      dialog, &QDialog::finished, dialog, [answer, dialog, read = std::move(read), after, connections](int result) {
        if (!answer.isCompleted()) answer.complete(read(result));
        if (after == DialogAfterAnswer::deleted) {
          dialog->deleteLater();
        } else {
          QObject::disconnect(connections->second);
          QObject::disconnect(connections->first);
        }
      });
  connections->second = QObject::connect(dialog, &QObject::destroyed, [answer, ifGone] {
    if (!answer.isCompleted()) answer.complete(ifGone);
  });
  dialog->open();
  return answer.future();
}

// The dialog's result code; QDialog::Rejected when it was destroyed unfinished.
QCoro::Task<int> runModalDialog(QDialog* dialog);

}  // namespace zelk
