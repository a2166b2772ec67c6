#include "core/platform/file_dialogs.h"

#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace zelk {

namespace {

QString nameFilter(const FileTypeGroup& group) {
  QStringList patterns;
  for (const QString& extension : group.extensions) patterns << QStringLiteral("*.") + extension;
  return group.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> run(QFileDialog* dialog) {
  const QPointer<QFileDialog> guard(dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  const int result = co_await qCoro(dialog, &QFileDialog::finished);
  if (!guard || result != QDialog::Accepted || guard->selectedFiles().isEmpty()) co_return std::nullopt;
  co_return guard->selectedFiles().constFirst();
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
