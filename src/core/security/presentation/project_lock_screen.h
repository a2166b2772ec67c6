#pragma once
// Asks for the passphrase of a locked project and hands it to an unlock
// action; what follows the answer is up to whoever shows the screen.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelk {

class ProjectLockScreen final : public QWidget {
  Q_OBJECT

 public:
  // True when the project was unlocked and opened.
  using UnlockAction = std::function<QCoro::Task<bool>(QString passphrase)>;

  ProjectLockScreen(const QString& projectName, std::optional<QString> message = std::nullopt,
                    UnlockAction unlock = {}, QWidget* parent = nullptr);

  // Updated in place, so the typed passphrase stays.
  void setProjectName(const QString& projectName);
  void setMessage(const std::optional<QString>& message);
  bool isBusy() const { return m_busy; }

 private:
  static QCoro::Task<void> runUnlock(QPointer<ProjectLockScreen> self, UnlockAction unlock, QString passphrase);
  void submit();
  void setBusy(bool busy);
  void toggleObscured();
  void setObscured(bool obscured);

  UnlockAction m_unlock;
  QLabel* m_heading;
  QLineEdit* m_field;
  QAction* m_reveal;
  QLabel* m_message;
  QPushButton* m_button;
  bool m_busy = false;
  bool m_obscured = true;
};

}  // namespace zelk
