#pragma once
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace zelk {

// Asks for a connector's OAuth client id. Closes with the trimmed text: from
// "Save client ID" only when it is not empty, from the keyboard's submit
// whatever it is; "Cancel" closes with none.
class OAuthClientIdDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit OAuthClientIdDialog(const QString& displayName, QWidget* parent = nullptr);
  const std::optional<QString>& clientId() const { return m_clientId; }

 private:
  void closeWith(const QString& clientId);

  QLineEdit* m_field;
  std::optional<QString> m_clientId;
};

}  // namespace zelk
