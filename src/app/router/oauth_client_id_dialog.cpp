#include "app/router/oauth_client_id_dialog.h"

#include "design_system/zelk_titled_dialog.h"
#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

OAuthClientIdDialog::OAuthClientIdDialog(const QString& displayName, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(this)) {
  auto* layout = setUpTitledDialog(*this, QStringLiteral("oauth-client-id-dialog"),
                                   QStringLiteral("Configure ") + displayName);

  // The label, the field and its hint line read as one group.
  auto* group = new QVBoxLayout;
  group->setSpacing(6);
  auto* label = new QLabel(QStringLiteral("OAuth client ID"), this);
  label->setBuddy(m_field);
  setTextRole(label, ZelkTextRole::labelLarge);
  group->addWidget(label);
  m_field->setObjectName(QStringLiteral("oauth-client-id-field"));
  m_field->setMinimumWidth(320);
  group->addWidget(m_field);
  auto* hint = new QLabel(QStringLiteral("Stored in the operating-system secure vault."), this);
  setFieldHint(hint);
  group->addWidget(hint);
  layout->addLayout(group);
  layout->addSpacing(8);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("oauth-client-id-cancel"));
  auto* save = new QPushButton(QStringLiteral("Save client ID"), this);
  save->setObjectName(QStringLiteral("oauth-client-id-save"));
  setButtonVariant(cancel, QStringLiteral("text"));
  setButtonVariant(save, QStringLiteral("filled"));
  // Return in the field has its own rule; it must not also press a button.
  cancel->setAutoDefault(false);
  save->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  layout->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] {
    const QString text = m_field->text().trimmed();
    if (!text.isEmpty()) closeWith(text);
  });
  connect(m_field, &QLineEdit::returnPressed, this, [this] { closeWith(m_field->text().trimmed()); });
  m_field->setFocus();
}

void OAuthClientIdDialog::closeWith(const QString& clientId) {
  m_clientId = clientId;
  accept();
}

}  // namespace zelk
