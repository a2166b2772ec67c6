#pragma once
#include <QDialog>

namespace zelk {

// Tells the user that this release brings the connector's client id along.
class ManagedOAuthConfigurationDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit ManagedOAuthConfigurationDialog(const QString& displayName, QWidget* parent = nullptr);
};

}  // namespace zelk
