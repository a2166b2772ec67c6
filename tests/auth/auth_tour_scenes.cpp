// The sign-in page after a sign-in that failed, wide and narrow.
#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_session_store_io.h"
#include "features/auth/presentation/login_screen.h"
#include "shell/shell_tour_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace zelk::testing {
namespace {

// Signed out, with no account service to reach: every sign-in fails.
struct SignedOutTour : TourFixture {
  SignedOutTour()
      : providers(std::vector<ProviderOverride>{
            authSessionStoreProvider.overrideWithValue(AuthSessionStoreIo::inDirectory(folder.path())),
            initialAuthSessionProvider.overrideWithValue(AuthSession::signedOut())}) {
    blockingWait(providers.future(authControllerProvider));
  }

  std::function<QWidget*()> failedSignIn(QSize size) {
    return [this, size] {
      auto* screen = new LoginScreen(providers, LoginScreen::Actions{});
      screen->findChild<QLineEdit*>(QStringLiteral("login-email-field"))->setText(QStringLiteral("ana@example.com"));
      screen->findChild<QLineEdit*>(QStringLiteral("login-password-field"))->setText(QStringLiteral("secret"));
      return inFrame(screen, size);
    };
  }

  QTemporaryDir folder;
  ProviderContainer providers;
};

// Ready once the failure line is shown; the first call signs in.
bool failureShown(QWidget* root) {
  auto* failure = root->findChild<QLabel*>(QStringLiteral("login-failure-message"));
  if (failure != nullptr && failure->isVisible() && !failure->text().isEmpty()) return true;
  auto* signIn = root->findChild<QAbstractButton*>(QStringLiteral("login-sign-in-button"));
  if (signIn != nullptr && signIn->isEnabled()) signIn->click();
  return false;
}

std::vector<TourScene> authScenes(SignedOutTour& tour) {
  return {
      {"login-failure", tour.failedSignIn({1280, 860}), failureShown},
      {"login-failure-narrow", tour.failedSignIn({720, 1000}), failureShown},
  };
}

const TourScenes<SignedOutTour> kAuth("auth", authScenes);

}  // namespace
}  // namespace zelk::testing
