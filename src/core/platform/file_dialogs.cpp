#include "core/platform/file_dialogs.h"

#include "core/platform/modal_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace zelk {

namespace {

QString nameFilter(const FileTypeGroup& group) {
  QStringList patterns;
  for (const QString& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
  return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The toolkit's own picker names its parts so.
QLineEdit* nameField(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
QAbstractItemView* fileList(QFileDialog* dialog) {
  return dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

}  // namespace

QtFileDialogs::~QtFileDialogs() {
  // Their history is saved once, here. Without an application the widgets
  // can no longer be destroyed safely; the process is ending.
  if (QCoreApplication::instance() == nullptr) return;
  for (const QPointer<QFileDialog>& idle : m_idle) delete idle.data();
}

QFileDialog* QtFileDialogs::pickerOver(QWidget* parent) {
  QFileDialog* dialog = nullptr;
  while (dialog == nullptr && !m_idle.empty()) {
    dialog = m_idle.back().data();  // null once a closed window took it along
    m_idle.pop_back();
  }
  if (dialog == nullptr) return new QFileDialog(parent);
  dialog->setParent(parent, dialog->windowFlags());
  // What the last pick left typed or chosen is not this pick's answer.
  // Emptying the name chooses the folder itself, so the choice is cleared
  // after it.
  if (QLineEdit* typed = nameField(dialog)) typed->clear();
  if (QAbstractItemView* files = fileList(dialog); files != nullptr && files->selectionModel() != nullptr) {
    files->selectionModel()->clear();
  }
  return dialog;
}

void QtFileDialogs::keep(QFileDialog* dialog) {
  dialog->hide();
  // The name field's completions are a window of their own, which the
  // picker's closing leaves open: it would take the next pick's keys.
  if (QLineEdit* typed = nameField(dialog); typed != nullptr && typed->completer() != nullptr) {
    typed->completer()->popup()->hide();
  }
  // Outlives the window it was shown over.
  dialog->setParent(nullptr, dialog->windowFlags());
  m_idle.emplace_back(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::run(QFileDialog* shown) {
  const QPointer<QFileDialog> dialog(shown);
  const SharedFuture<std::optional<QString>> picked = dialogAnswer<std::optional<QString>>(
      shown,
      [shown](int result) -> std::optional<QString> {
        if (result != QDialog::Accepted || shown->selectedFiles().isEmpty()) return std::nullopt;
        return shown->selectedFiles().constFirst();
      },
      std::nullopt, DialogAfterAnswer::kept);
  std::optional<QString> path = co_await picked;
  // A window closed under the open picker took it along.
  if (dialog) keep(dialog);
  co_return path;
}

QCoro::Task<std::optional<QString>> QtFileDialogs::pickFile(QWidget* parent, std::vector<FileTypeGroup> groups) {
  QFileDialog* dialog = pickerOver(parent);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setOption(QFileDialog::ShowDirsOnly, false);
  QStringList filters;
  for (const FileTypeGroup& group : groups) filters << nameFilter(group);
  // No groups: any file, whatever the last pick offered.
  dialog->setNameFilters(filters.isEmpty() ? QStringList{QFileDialog::tr("All files (*)")} : filters);
  co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::pickFolder(QWidget* parent) {
  QFileDialog* dialog = pickerOver(parent);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  co_return co_await run(dialog);
}

std::shared_ptr<FileDialogs> buildFileDialogs(Ref) { return std::make_shared<QtFileDialogs>(); }

}  // namespace zelk
