#pragma once
// The page at "/register". Account creation is not connected: the page
// checks its fields and says so; nothing is sent or stored.
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace zelk {

class RegisterScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCardMaximumWidth = 440;

  // `backToSignIn` returns to the login page.
  explicit RegisterScreen(std::function<void()> backToSignIn, QWidget* parent = nullptr);

  void createAccount();
  QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void themeChanged();

  std::function<void()> m_backToSignIn;
  QLineEdit* m_displayName;
  QLineEdit* m_email;
  QLineEdit* m_password;
  QLineEdit* m_confirmation;
  QLabel* m_message;
};

}  // namespace zelk
