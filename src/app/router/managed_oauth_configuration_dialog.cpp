#include "app/router/managed_oauth_configuration_dialog.h"

#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_titled_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zelk {

ManagedOAuthConfigurationDialog::ManagedOAuthConfigurationDialog(const QString& displayName, QWidget* parent)
    : QDialog(parent) {
  QHBoxLayout* buttons = setUpTitledQuestion(
      *this, QStringLiteral("managed-oauth-configuration-dialog"), displayName + QStringLiteral(" managed configuration"),
      QStringLiteral("This release supplies the public OAuth client configuration. No client ID needs to be entered "
                     "on this device."));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("managed-oauth-configuration-close"));
  setButtonVariant(close, QStringLiteral("filled"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
}

}  // namespace zelk
