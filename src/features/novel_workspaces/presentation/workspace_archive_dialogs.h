#pragma once
// The options of a novel workspace export and import, asked in two small
// dialogs opened with open(). Each radio choice carries its value as its
// objectName; the confirming button stays disabled until a choice is made.
#include "features/novel_workspaces/domain/workspace_archive_models.h"

#include <QDialog>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace zelk {

class WorkspaceExportOptionsDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit WorkspaceExportOptionsDialog(QWidget* parent = nullptr);
  std::optional<WorkspaceExportOptions> choice() const;

 private:
  QButtonGroup* m_group = nullptr;
  QPushButton* m_export = nullptr;
};

class WorkspaceImportOptionsDialog final : public QDialog {
  Q_OBJECT

 public:
  // The archive's representation token, none when it is not declared.
  using RepresentationLoader = std::function<QCoro::Task<std::optional<QString>>()>;

  WorkspaceImportOptionsDialog(RepresentationLoader loader, QWidget* parent = nullptr);
  std::optional<WorkspaceImportOptions> choice() const;
  static QString representationLabel(const std::optional<QString>& token);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<void> load();

  RepresentationLoader m_loader;
  bool m_loadStarted = false;
  QStackedWidget* m_pages = nullptr;
  QLabel* m_representation = nullptr;
  QButtonGroup* m_group = nullptr;
  QPushButton* m_import = nullptr;
};

// Nothing when the dialog is cancelled or dismissed.
QCoro::Task<std::optional<WorkspaceExportOptions>> showWorkspaceExportOptionsDialog(QWidget* context);
QCoro::Task<std::optional<WorkspaceImportOptions>> showWorkspaceImportOptionsDialog(
    QWidget* context, WorkspaceImportOptionsDialog::RepresentationLoader loader);

}  // namespace zelk
