#include "core/platform/file_dialogs.h"

#include "core/platform/modal_dialog.h"

#include <QFileDialog>

namespace zelk {

namespace {

QString nameFilter(const FileTypeGroup& group) {
  QStringList patterns;
  for (const QString& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
  return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> run(QFileDialog* dialog) {
  const SharedFuture<std::optional<QString>> picked = dialogAnswer<std::optional<QString>>(
      dialog,
      [dialog](int result) -> std::optional<QString> {
        if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
        return dialog->selectedFiles().constFirst();
      },
      std::nullopt);
  co_return co_await picked;
}

}  // namespace

QCoro::Task<std::optional<QString>> QtFileDialogs::pickFile(QWidget* parent, std::vector<FileTypeGroup> groups) {
  auto* dialog = new QFileDialog(parent);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const FileTypeGroup& group : groups) filters << nameFilter(group);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::pickFolder(QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  co_return co_await run(dialog);
}

std::shared_ptr<FileDialogs> buildFileDialogs(Ref) { return std::make_shared<QtFileDialogs>(); }

}  // namespace zelk
