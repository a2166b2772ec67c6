#pragma once
// The page at "/login": browser sign-in with Google or GitHub, the e-mail
// form, and starting offline or as a guest. The router leaves it once the
// auth state allows; the screen itself never navigates after a sign-in.
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QAction;
class QBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class ZelkButton;

class LoginScreen final : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> createAccount;
    std::function<void()> forgotPassword;
    std::function<void()> google;
    std::function<void()> github;
  };

  static constexpr int kWideMinimumWidth = 1050;
  static constexpr int kWideFormWidth = 408;
  static constexpr int kNarrowFormMaximumWidth = 440;
  static constexpr int kContentMaximumWidth = 1280;

  // The container must outlive the screen.
  LoginScreen(ProviderContainer& providers, Actions actions, QWidget* parent = nullptr);

  // Wide when there is room for the hero and text is not scaled up too far.
  static bool isWideLayout(int width, double textScale);
  bool isWide() const { return m_wide; }
  // Offset of the hero logo from its resting place.
  QPointF heroLogoOffset() const { return m_logoOffset; }

  // True when the form's fields are valid; shows the messages otherwise.
  bool validateForm();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildHero();
  QWidget* buildForm();
  void refresh();
  void submit();
  void updateLayout();
  void togglePasswordHidden();
  void moveHeroLogo(QPointF target);
  void themeChanged();
  void applyTextScale(double scale);

  ProviderContainer& m_providers;
  Actions m_actions;
  ProviderWatcher* m_watcher;
  double m_textScale = 1.0;
  bool m_wide = false;
  bool m_loading = false;
  bool m_passwordHidden = true;
  QPointF m_logoOffset;

  QWidget* m_column = nullptr;
  QBoxLayout* m_body = nullptr;
  QWidget* m_hero = nullptr;
  QLabel* m_heroLogo = nullptr;
  QWidget* m_formHolder = nullptr;
  QLineEdit* m_email = nullptr;
  QLabel* m_emailError = nullptr;
  QLineEdit* m_password = nullptr;
  QLabel* m_passwordError = nullptr;
  QAction* m_passwordToggle = nullptr;
  ZelkButton* m_signIn = nullptr;
  QLabel* m_failure = nullptr;
  QPushButton* m_google = nullptr;
  QPushButton* m_github = nullptr;
  QPushButton* m_offline = nullptr;
  QWidget* m_divider = nullptr;
  QWidget* m_logoHolder = nullptr;
  QList<QWidget*> m_controls;
};

}  // namespace zelk
