/*
 * Shows a list of characters and gives the id of the one that is current when the user confirms.
 * The dialog is built here, and the callback handed to dialogAnswer reads the list when a result
 * code arrives. The coroutine then waits for that answer and returns it.
 */
#include "features/novel_workspaces/presentation/workspace_character_pick_dialog.h"

#include "core/platform/modal_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace zelk {

QCoro::Task<std::optional<QString>> pickWorkspaceCharacter(QWidget* context,
                                                           std::vector<std::pair<QString, QString>> characters) {
  auto* dialog = new QDialog(context);
  dialog->setObjectName(QStringLiteral("workspace-character-pick-dialog"));
  dialog->setWindowTitle(QStringLiteral("Link character"));
  auto* column = new QVBoxLayout(dialog);
  column->addWidget(new QLabel(QStringLiteral("Link character")));
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("workspace-character-list"));
  for (const auto& [id, name] : characters) {
    // A character without a name is listed by its id. Passing list as the parent both appends the
    // item and gives the list ownership of it.
    auto* item = new QListWidgetItem(name.isEmpty() ? id : name, list);
    // The id travels with the item because the shown text may be a name, and two characters can
    // share one.
    item->setData(Qt::UserRole, id);
  }
  list->setMinimumWidth(320);
  column->addWidget(list);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("workspace-character-cancel"));
  QPushButton* link = buttons->addButton(QStringLiteral("Link"), QDialogButtonBox::AcceptRole);
  link->setObjectName(QStringLiteral("workspace-character-link"));
  link->setEnabled(false);
  // The row is -1 when no item is current, which disables the button again; with an empty list
  // only Cancel or closing remains.
  QObject::connect(list, &QListWidget::currentRowChanged, link, [link](int row) { link->setEnabled(row >= 0); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  column->addWidget(buttons);
  const SharedFuture<std::optional<QString>> picked = dialogAnswer<std::optional<QString>>(
      dialog,
      [list](int result) -> std::optional<QString> {
        // Also guards the dereference below, since a list can be without a current item.
        if (result != QDialog::Accepted || list->currentItem() == nullptr) return std::nullopt;
        return list->currentItem()->data(Qt::UserRole).toString();
      },
      std::nullopt);
  co_return co_await picked;
}

}  // namespace zelk
