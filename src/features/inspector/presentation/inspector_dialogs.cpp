/*
 * Asks for confirmation before a relation or a support is deleted, and only reports the answer.
 * Both public functions fill in their texts and pass on the task of one shared coroutine, so the
 * deletion itself stays with the caller.
 */
#include "features/inspector/presentation/inspector_dialogs.h"

#include "core/platform/modal_dialog.h"
#include "design_system/zelk_confirm_dialog.h"

#include <QDialog>

namespace zelk {

namespace {

// The strings are taken by value, so the coroutine holds its own copies while it is suspended.
QCoro::Task<bool> confirm(QWidget* parent, QString objectName, QString title, QString text, QString confirmLabel) {
  auto* dialog = new ZelkConfirmDialog(objectName, title, text, confirmLabel, true, parent);
  const int result = co_await runModalDialog(dialog);
  // Only the result code is used after the wait, never the dialog pointer. Cancelling in any way
  // gives false.
  co_return result == QDialog::Accepted;
}

}  // namespace

QCoro::Task<bool> confirmRelationDeletion(QWidget* parent, QString name) {
  return confirm(parent, QStringLiteral("delete-relation-dialog"), QStringLiteral("Delete relation?"),
                 QStringLiteral("This removes only the relation. ") + name + QStringLiteral(" will not be deleted."),
                 QStringLiteral("Delete relation"));
}

QCoro::Task<bool> confirmSupportDeletion(QWidget* parent, QString name) {
  return confirm(parent, QStringLiteral("delete-support-dialog"), QStringLiteral("Delete support?"),
                 QStringLiteral("This removes only the support relationship. ") + name +
                     QStringLiteral(" will not be deleted."),
                 QStringLiteral("Delete support"));
}

}  // namespace zelk
