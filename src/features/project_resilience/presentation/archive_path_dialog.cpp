/*
 * Lays out a one-line path field with two buttons and wires up how the dialog closes. The "Use
 * Path" button and Enter in the field share one handler, while "Cancel" goes straight to reject()
 * and leaves the chosen path empty.
 */
#include "features/project_resilience/presentation/archive_path_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

ArchivePathDialog::ArchivePathDialog(const QString& currentPath, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(currentPath, this)) {
  setObjectName(QStringLiteral("archive-path-dialog"));
  const QString title = QStringLiteral("Portable archive path");
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);
  auto* heading = new QLabel(title, this);
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  m_field->setObjectName(QStringLiteral("archive-path-dialog-field"));
  m_field->setPlaceholderText(QStringLiteral("C:\\Projects\\MyProject.zelkproject"));
  m_field->setMinimumWidth(420);
  layout->addWidget(m_field);
  layout->addSpacing(8);

  // Created without a parent; addLayout below hands the row to the main layout, which then owns
  // it.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("archive-path-dialog-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* use = new QPushButton(QStringLiteral("Use Path"), this);
  use->setObjectName(QStringLiteral("archive-path-dialog-use"));
  setButtonVariant(use, QStringLiteral("filled"));
  // Push buttons in a dialog are auto-default, so Enter in the field could also click "Cancel",
  // the first of them. With this off, Enter acts through returnPressed alone.
  cancel->setAutoDefault(false);
  use->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(use);
  layout->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  const auto choose = [this] {
    // Stored before accept(), so chosenPath() is already filled when the dialog reports its
    // result.
    m_path = m_field->text().trimmed();
    accept();
  };
  connect(use, &QPushButton::clicked, this, choose);
  connect(m_field, &QLineEdit::returnPressed, this, choose);
  m_field->setFocus();
}

}  // namespace zelk
