/*
 * Opens the dialog, then suspends until its result code, passed through unchanged, comes back.
 */
#include "core/platform/modal_dialog.h"

namespace zelk {

QCoro::Task<int> runModalDialog(QDialog* dialog) {
  const SharedFuture<int> closed = dialogAnswer<int>(dialog, [](int result) { return result; }, QDialog::Rejected);
  co_return co_await closed;
}

}  // namespace zelk
