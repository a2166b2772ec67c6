#pragma once
// The page at "/forgot-password". Password reset is not connected: the page
// says so and sends nothing.
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace zelk {

class ForgotPasswordScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCardMaximumWidth = 420;

  // `backToSignIn` returns to the login page.
  explicit ForgotPasswordScreen(std::function<void()> backToSignIn, QWidget* parent = nullptr);

  void sendResetLink();
  QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> m_backToSignIn;
  QLineEdit* m_email;
  QLabel* m_message;
};

}  // namespace zelk
