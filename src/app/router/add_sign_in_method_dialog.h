#pragma once
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zelk {

// Offers the providers not yet linked; choosing one closes the dialog with
// its id.
class AddSignInMethodDialog final : public QDialog {
  Q_OBJECT
 public:
  // (id, label) pairs in the order shown.
  AddSignInMethodDialog(const QList<std::pair<QString, QString>>& offered, QWidget* parent = nullptr);
  const std::optional<QString>& chosenProvider() const { return m_chosen; }

 private:
  std::optional<QString> m_chosen;
};

}  // namespace zelk
