#pragma once
// The project security page: encryption and passphrase shown as fixed
// entries. Nothing here encrypts a project or changes a passphrase, so the
// encryption switch stays off and cannot be turned on.
#include <QWidget>

namespace zelk {

class SecuritySettingsScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit SecuritySettingsScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
