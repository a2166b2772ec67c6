/*
 * Builds plain Qt widgets for the cards and dialogs, and turns a dialog opened without blocking
 * into something a coroutine can await. A caller builds a dialog, adds the button pair, then
 * awaits its result code; the field values must be copied out in the accept callback, because the
 * dialog may be gone once the await returns. The text prompt follows that same path from start to
 * end.
 */
#include "features/character_mode/presentation/character_mode_parts.h"

#include "core/async/launch_action.h"
#include "core/platform/modal_dialog.h"
#include "design_system/notice_host.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

ThemedLabel* modeWrappedText(const QString& value, int size, int weight, ThemedLabel::ColorRole color) {
  auto* label = new ThemedLabel(value, size, weight, std::move(color));
  label->setWordWrap(true);
  return label;
}

// Must be called inside a catch block: std::current_exception is null anywhere else, so there
// would be no failure to word.
QString modeFailureMessage() { return async::failureMessage(std::current_exception()); }

void modeNotice(QWidget* widget, const QString& text) {
  if (widget == nullptr) return;
  if (NoticeHost* notices = NoticeHost::of(widget)) notices->show(text);
}

QWidget* modeColumn(std::initializer_list<QWidget*> items, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  // addWidget hands each item to the box as its child; the box itself has no parent until the
  // caller places it in a layout.
  for (QWidget* item : items) layout->addWidget(item);
  return box;
}

QCoro::Task<int> runModeDialog(QDialog* dialog, std::function<void()> onAccepted) {
  const SharedFuture<int> closed = dialogAnswer<int>(
      dialog,
      [onAccepted](int result) {
        if (result == QDialog::Accepted && onAccepted) onAccepted();
        return result;
      },
      QDialog::Rejected);
  co_return co_await closed;
}

QDialogButtonBox* modeDialogButtons(QDialog* dialog, const QString& acceptLabel) {
  // In the dialog from the start, so the accepting button becomes the
  // dialog's default rather than the first button focus passes over.
  auto* box = new QDialogButtonBox(dialog);
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* accept = box->addButton(acceptLabel, QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("dialog-cancel"));
  accept->setObjectName(QStringLiteral("dialog-accept"));
  accept->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

QCoro::Task<std::optional<QString>> promptText(QWidget* parent, QString objectName, QString title, QString label,
                                               QString acceptLabel) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(objectName);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(modeWrappedText(title, 18, QFont::DemiBold));
  auto* form = new QFormLayout;
  auto* field = new QLineEdit;
  field->setObjectName(objectName + QStringLiteral("-field"));
  field->setMinimumWidth(280);
  form->addRow(label, field);
  layout->addLayout(form);
  layout->addWidget(modeDialogButtons(dialog, acceptLabel));
  field->setFocus();
  // The text is shared between the accept callback and this coroutine, since the field may no
  // longer exist when the await resumes.
  auto answer = std::make_shared<QString>();
  const std::function<void()> read = [answer, field] { *answer = field->text().trimmed(); };
  const int result = co_await runModeDialog(dialog, read);
  if (result != QDialog::Accepted) co_return std::nullopt;
  // Accepting a blank field gives an empty string, not nullopt: "  Night  " comes back as "Night"
  // and "   " as "". Callers that need a name must test for both.
  co_return *answer;
}

}  // namespace zelk
