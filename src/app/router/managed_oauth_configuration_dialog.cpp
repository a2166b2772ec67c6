#include "app/router/managed_oauth_configuration_dialog.h"

#include "app/router/titled_dialog.h"
#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

ManagedOAuthConfigurationDialog::ManagedOAuthConfigurationDialog(const QString& displayName, QWidget* parent)
    : QDialog(parent) {
  auto* layout = setUpTitledDialog(*this, QStringLiteral("managed-oauth-configuration-dialog"),
                                   displayName + QStringLiteral(" managed configuration"));
  auto* text = new QLabel(QStringLiteral("This release supplies the public OAuth client configuration. No client ID "
                                         "needs to be entered on this device."),
                          this);
  text->setWordWrap(true);
  setTextRole(text, ZelkTextRole::bodyMedium);
  layout->addWidget(text);
  layout->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("managed-oauth-configuration-close"));
  setButtonVariant(close, QStringLiteral("filled"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  layout->addLayout(buttons);
}

}  // namespace zelk
