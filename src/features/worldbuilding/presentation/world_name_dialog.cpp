/*
 * Builds a modest form whose result is a trimmed name, kept up to date on each edit. That name
 * decides whether the create button is enabled, and both the button and Enter in the field end in
 * tryCreate, which accepts the dialog only when the name is not empty.
 */
#include "features/worldbuilding/presentation/world_name_dialog.h"

#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

WorldNameDialog::WorldNameDialog(const QString& title, const QString& fieldLabel, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(this)), m_create(new QPushButton(QStringLiteral("Create"), this)) {
  setObjectName(QStringLiteral("world-name-dialog"));
  setWindowTitle(title);
  setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 16);
  layout->setSpacing(10);
  auto* heading = new QLabel(title, this);
  setTextRole(heading, ZelkTextRole::titleMedium);
  layout->addWidget(heading);
  auto* label = new QLabel(fieldLabel, this);
  setTextRole(label, ZelkTextRole::labelMedium);
  layout->addWidget(label);
  m_field->setObjectName(QStringLiteral("world-name-field"));
  m_field->setPlaceholderText(fieldLabel);
  label->setBuddy(m_field);
  layout->addWidget(m_field);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("world-name-cancel"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // Cancel.
  cancel->setAutoDefault(false);
  m_create->setObjectName(QStringLiteral("world-name-create"));
  setButtonVariant(m_create, QStringLiteral("filled"));
  // textChanged has not fired yet, so the state for an empty field is set by hand.
  m_create->setEnabled(false);
  buttons->addWidget(cancel);
  buttons->addWidget(m_create);
  layout->addLayout(buttons);

  connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_name = text.trimmed();
    m_create->setEnabled(!m_name.isEmpty());
  });
  connect(m_field, &QLineEdit::returnPressed, this, &WorldNameDialog::tryCreate);
  connect(m_create, &QPushButton::clicked, this, &WorldNameDialog::tryCreate);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Waits for the event loop before taking the focus; with the field as context, the call is
  // dropped if the field is deleted first.
  QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void WorldNameDialog::tryCreate() {
  // Enter in the field arrives here even while the button is disabled.
  if (m_name.isEmpty()) return;
  accept();
}

}  // namespace zelk
