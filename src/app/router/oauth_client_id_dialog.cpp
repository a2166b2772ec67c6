#include "app/router/oauth_client_id_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

OAuthClientIdDialog::OAuthClientIdDialog(const QString& displayName, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(this)) {
  const QString title = QStringLiteral("Configure ") + displayName;
  setObjectName(QStringLiteral("oauth-client-id-dialog"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);

  auto* label = new QLabel(QStringLiteral("OAuth client ID"), this);
  label->setBuddy(m_field);
  layout->addWidget(label);
  m_field->setObjectName(QStringLiteral("oauth-client-id-field"));
  layout->addWidget(m_field);
  auto* hint = new QLabel(QStringLiteral("Stored in the operating-system secure vault."), this);
  layout->addWidget(hint);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("oauth-client-id-cancel"));
  auto* save = new QPushButton(QStringLiteral("Save client ID"), this);
  save->setObjectName(QStringLiteral("oauth-client-id-save"));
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
