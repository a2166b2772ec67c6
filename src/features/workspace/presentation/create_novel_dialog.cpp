/*
 * Lays out the title prompt and keeps m_title equal to the trimmed field text on each edit. Create
 * accepts only if m_title has text, so after acceptance the caller can read a non-empty title();
 * Cancel rejects.
 */
#include "features/workspace/presentation/create_novel_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

CreateNovelDialog::CreateNovelDialog(QWidget* parent) : QDialog(parent), m_field(new QLineEdit(this)) {
  setObjectName(QStringLiteral("create-novel-dialog"));
  setWindowTitle(QStringLiteral("Create Novel"));
  setMinimumWidth(360);
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("surface"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("Create Novel"), this);
  setTextRole(heading, ZelkTextRole::titleMedium);
  column->addWidget(heading);
  auto* label = new QLabel(QStringLiteral("Novel title"), this);
  setTextRole(label, ZelkTextRole::labelMedium);
  label->setBuddy(m_field);
  column->addWidget(label);
  m_field->setObjectName(QStringLiteral("create-novel-title"));
  m_field->setAccessibleName(QStringLiteral("Novel title"));
  column->addWidget(m_field);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("create-novel-cancel"));
  auto* create = new QPushButton(QStringLiteral("Create"), this);
  create->setObjectName(QStringLiteral("create-novel-create"));
  for (QPushButton* button : {cancel, create}) {
    // Buttons in a dialog are auto-default otherwise, and a focused Cancel would then take Enter
    // from Create.
    button->setAutoDefault(false);
    setButtonVariant(button, QStringLiteral("text"));
    buttons->addWidget(button);
  }
  // Enter in the title field creates, as the dialog's one action.
  create->setDefault(true);
  column->addLayout(buttons);
  // "  Dawn " is kept as "Dawn", and a field of spaces alone gives an empty title.
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_title = text.trimmed(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Not connected straight to accept(): with an empty title the click does nothing and the dialog
  // stays open. Enter reaches the same check through the default button.
  connect(create, &QPushButton::clicked, this, [this] {
    if (!m_title.isEmpty()) accept();
  });
  m_field->setFocus();
}

}  // namespace zelk
