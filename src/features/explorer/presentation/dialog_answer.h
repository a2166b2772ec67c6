#pragma once
// What a window-modal dialog answered, for a flow that awaits it: `read`
// turns the result code into the answer while the dialog still holds its
// fields; a dialog destroyed with its window answers `ifGone`. The dialog
// deletes itself once closed.
#include "core/async/completer.h"

#include <QDialog>

#include <functional>

namespace zelk {

template <typename T>
SharedFuture<T> dialogAnswer(QDialog* dialog, std::function<T(int)> read, T ifGone) {
  Completer<T> answer;
  QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog, read = std::move(read)](int result) {
    if (!answer.isCompleted()) answer.complete(read(result));
    dialog->deleteLater();
  });
  QObject::connect(dialog, &QObject::destroyed, [answer, ifGone] {
    if (!answer.isCompleted()) answer.complete(ifGone);
  });
  dialog->open();
  return answer.future();
}

}  // namespace zelk
