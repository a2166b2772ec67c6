/*
 * Runs the login, register and forgot-password pages as real widgets, finding controls by object
 * name and reading back the texts a user would see. AuthScreens tests single pages over a provider
 * container; SignInRoutes adds a router whose refresh follows the auth state, so a changed session
 * can redirect. Browser sign-ins are started by a click and ended by a callback delivered to the
 * rig or by moving its timers. Since state changes arrive through the event loop, tests drain
 * events before they check the page.
 */
#include "auth_test_support.h"

#include "app/router/app_router.h"
#include "app/router/app_router_builder.h"
#include "app/router/router_refresh.h"
#include "app/router/router_view.h"
#include "core/async/launch.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_session_store_io.h"
#include "core/platform/text_scale.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/auth/application/auth_router_state.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/login_failure_message.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/register_screen.h"
#include "support/async/wait_until.h"
#include "support/fake_preferences.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::AccountServiceRig;
using testing::blockingWait;

// The sentence for failures that have no more specific one.
const QString kGeneric = "Sign-in could not be completed. Try again or use Guest or Offline mode.";

// Searches all descendants by object name. A miss is recorded but doesn't stop the test, so the
// caller still gets a null pointer.
template <typename T = QWidget>
T* find(QWidget* root, const QString& name) {
  T* widget = root->findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name.toStdString();
  return widget;
}

// The ASSERT macros leave only this function, and the test goes on after them. The enabled check
// matters because a disabled button ignores the mouse click, which would otherwise show up later
// as a confusing failure.
void click(QWidget* root, const QString& name) {
  auto* button = find<QAbstractButton>(root, name);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled()) << name.toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

// A label hidden within root reads as empty, so comparing with an empty string covers both a
// hidden label and one without text. isVisibleTo also works when root itself isn't shown.
QString visibleText(QWidget* root, const QString& name) {
  auto* label = find<QLabel>(root, name);
  return label != nullptr && label->isVisibleTo(root) ? label->text() : QString();
}

class AuthScreens : public ::testing::Test {
 protected:
  // The theme context is shared by the whole process, and the picture tour leaves it dark, so each
  // test sets it back to light.
  void SetUp() override { ZelkThemeContext::instance().apply(ZelkTheme::light()); }

  // Starts signed out, with the session file in the test's own folder. Preferences are overridden
  // even when null, while the identity provider is overridden only when one is given.
  std::unique_ptr<ProviderContainer> container(std::shared_ptr<AuthIdentityProvider> identity = nullptr,
                                               std::shared_ptr<Preferences> preferences = nullptr) {
    std::vector<ProviderOverride> overrides{
        userPreferencesProvider.overrideWithValue(preferences),
        authSessionStoreProvider.overrideWithValue(AuthSessionStoreIo::inDirectory(m_folder.path())),
        initialAuthSessionProvider.overrideWithValue(AuthSession::signedOut())};
    if (identity) overrides.push_back(authIdentityProviderProvider.overrideWithValue(identity));
    auto providers = std::make_unique<ProviderContainer>(std::move(overrides));
    // The controller must have settled before a screen is built, or the form could first appear in
    // its loading state.
    blockingWait(providers->future(authControllerProvider));
    return providers;
  }
  // Builds the page with no actions set; tests that need the Google or GitHub button to do
  // something construct the screen themselves.
  std::unique_ptr<LoginScreen> login(ProviderContainer& providers) {
    auto screen = std::make_unique<LoginScreen>(providers, LoginScreen::Actions{});
    screen->resize(1280, 900);
    screen->show();
    return screen;
  }
  // Drains the queued work first, then lets Qt process what that work posted, such as layout and
  // repaint events.
  static void settle(QWidget* screen) {
    testing::drainEvents();
    QCoreApplication::processEvents();
    (void)screen;
  }

  QTemporaryDir m_folder;
};

TEST_F(AuthScreens, TheLoginLayoutIsWideOnlyWithRoomAndModestText) {
  // The wide layout begins at exactly 1050 pixels. A text scale of 1.5 still allows it, while 1.6,
  // checked at the end of this test, does not, even at 1400 pixels.
  EXPECT_FALSE(LoginScreen::isWideLayout(1049, 1.0));
  EXPECT_TRUE(LoginScreen::isWideLayout(1050, 1.0));
  EXPECT_TRUE(LoginScreen::isWideLayout(1400, 1.5));
  EXPECT_FALSE(LoginScreen::isWideLayout(1400, 2.0));

  auto providers = container();
  auto screen = login(*providers);
  QWidget* hero = find(screen.get(), "login-hero");
  QWidget* form = find(screen.get(), "login-form");
  // The same screen is resized across the limit by one pixel, so the layout must switch on a live
  // resize and not only when the screen is built. Events are processed before checking, because
  // layouts are updated through the event loop.
  screen->resize(1050, 800);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->isWide());
  EXPECT_TRUE(hero->isVisible());
  // The form has a fixed width when wide; when narrow it has only a maximum, and the lower bound
  // of 300 catches a form that collapsed.
  EXPECT_EQ(form->width(), LoginScreen::kWideFormWidth);

  screen->resize(1049, 800);
  QCoreApplication::processEvents();
  EXPECT_FALSE(hero->isVisible());
  EXPECT_LE(form->width(), LoginScreen::kNarrowFormMaximumWidth);
  EXPECT_GT(form->width(), 300);

  // The user's text scale comes from the setting behind the shared provider.
  auto preferences = std::make_shared<testing::FakePreferences>();
  // The scale is stored as text, and the screen must read it from there: at 1400 pixels the width
  // alone would give the wide layout.
  preferences->setString(kTextScaleFactorKey, QStringLiteral("1.6"));
  auto scaled = container(nullptr, preferences);
  auto scaledScreen = login(*scaled);
  scaledScreen->resize(1400, 800);
  QCoreApplication::processEvents();
  EXPECT_FALSE(scaledScreen->isWide());
  EXPECT_FALSE(find(scaledScreen.get(), "login-hero")->isVisible());
  EXPECT_FALSE(LoginScreen::isWideLayout(1400, 1.6));
}

TEST_F(AuthScreens, SignInChecksTheFieldsAndSendsNothing) {
  AccountServiceRig rig;
  auto providers = container(rig.provider);
  auto screen = login(*providers);
  auto* email = find<QLineEdit>(screen.get(), "login-email-field");
  auto* password = find<QLineEdit>(screen.get(), "login-password-field");

  // The domain has no dot, so the address is refused for its form and not for the blanks around
  // it; the next address has blanks as well and passes. Both errors appear after one click, so the
  // checks don't stop at the first bad field.
  email->setText(" ana@example ");
  click(screen.get(), "login-sign-in-button");
  EXPECT_EQ(visibleText(screen.get(), "login-email-error"), "Enter a valid email address.");
  EXPECT_EQ(visibleText(screen.get(), "login-password-error"), "Enter your password.");

  email->setText(" ana.b@mail.example.com ");
  click(screen.get(), "login-sign-in-button");
  EXPECT_EQ(visibleText(screen.get(), "login-email-error"), "");
  EXPECT_EQ(visibleText(screen.get(), "login-password-error"), "Enter your password.");
  // Field errors stay on the page and never reach the controller.
  EXPECT_FALSE(providers->read(authControllerProvider).isError());

  QTest::keyClicks(password, "secret");
  // Return in the password field submits the form just as the button does.
  QTest::keyClick(password, Qt::Key_Return);
  settle(screen.get());
  EXPECT_EQ(visibleText(screen.get(), "login-failure-message"), kGeneric);
  // Even with both fields valid and an account service available, no request goes out; the attempt
  // ends in the generic failure.
  EXPECT_TRUE(rig.service.received().isEmpty());

  // The password toggle shows and hides the text.
  auto* toggle = screen->findChild<QAction*>("login-password-toggle");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->toolTip(), "Show password");
  toggle->trigger();
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(toggle->toolTip(), "Hide password");
}

TEST_F(AuthScreens, ABrowserSignInDisablesTheFormUntilItEnds) {
  // Without an identity provider the login fails at once, which checks the failure line before any
  // browser is involved.
  auto unavailable = container();
  LoginScreen::Actions plainActions;
  plainActions.google = [&unavailable] {
    // Starts the sign-in without waiting for it, so the click handler returns and the page can
    // show the busy state. The container is captured by reference and has to outlive the screen;
    // declaring it first ensures that.
    async::launch(unavailable->notifier(authControllerProvider)->loginWithProvider("google"));
  };
  auto plain = std::make_unique<LoginScreen>(*unavailable, plainActions);
  plain->show();
  click(plain.get(), "login-google-button");
  settle(plain.get());
  EXPECT_EQ(visibleText(plain.get(), "login-failure-message"), kGeneric);

  AccountServiceRig rig;
  auto providers = container(rig.provider);
  LoginScreen::Actions actions;
  actions.github = [&providers] {
    async::launch(providers->notifier(authControllerProvider)->loginWithProvider("github"));
  };
  auto screen = std::make_unique<LoginScreen>(*providers, actions);
  screen->show();
  click(screen.get(), "login-github-button");
  settle(screen.get());
  // The task is now waiting for the browser, so the form must be locked: a second sign-in or a
  // switch to guest could otherwise overlap with this one.
  EXPECT_EQ(find<QAbstractButton>(screen.get(), "login-sign-in-button")->text(), "Signing in…");
  for (const char* name : {"login-google-button", "login-github-button", "login-offline-button", "login-guest-button",
                           "login-create-account-button", "login-forgot-password-button", "login-email-field"}) {
    EXPECT_FALSE(find(screen.get(), name)->isEnabled()) << name;
  }

  // The callback carries the state of the launched attempt, which ties the refusal to it. A
  // refusal by the user gets its own sentence and unlocks the form.
  EXPECT_TRUE(rig.deliver("error=access_denied&state=" + rig.lastState()));
  settle(screen.get());
  EXPECT_EQ(visibleText(screen.get(), "login-failure-message"),
            "Sign-in was cancelled. Choose Google or GitHub to try again.");
  EXPECT_TRUE(find(screen.get(), "login-github-button")->isEnabled());

  // A new attempt keeps the failure line; the expiry ends it with the generic sentence.
  click(screen.get(), "login-github-button");
  settle(screen.get());
  EXPECT_EQ(visibleText(screen.get(), "login-failure-message"),
            "Sign-in was cancelled. Choose Google or GitHub to try again.");
  EXPECT_FALSE(find(screen.get(), "login-github-button")->isEnabled());
  // Moves the rig's timers on by five minutes, so the waiting sign-in expires without the test
  // really waiting.
  rig.timers.advance(300s);
  settle(screen.get());
  EXPECT_EQ(visibleText(screen.get(), "login-failure-message"), kGeneric);
  EXPECT_EQ(find<QAbstractButton>(screen.get(), "login-sign-in-button")->text(), "Sign In");
  EXPECT_TRUE(find(screen.get(), "login-github-button")->isEnabled());
}

TEST(LoginFailureMessage, TurnsCodesIntoSentences) {
  // The type of the exception decides first, then the code of a failed remote request. The last
  // row is a plain runtime_error whose text is timeout: it gets the generic sentence, because the
  // message of a foreign exception isn't read as a code.
  const std::vector<std::pair<std::exception_ptr, QString>> cases{
      {std::make_exception_ptr(AuthProviderCancelled()),
       "Sign-in was cancelled. Choose Google or GitHub to try again."},
      {std::make_exception_ptr(AuthRemoteRequestFailed("invalid_grant")),
       "The authorization expired or was already used. Try signing in again."},
      {std::make_exception_ptr(AuthRemoteRequestFailed("timeout")),
       "The account service could not be reached. Check your connection and try again."},
      {std::make_exception_ptr(AuthRemoteRequestFailed("network_error")),
       "The account service could not be reached. Check your connection and try again."},
      {std::make_exception_ptr(AuthBrowserLaunchFailed()), "The sign-in browser could not be opened. Try again."},
      {std::make_exception_ptr(AuthOAuthStateMismatch()),
       "The sign-in callback was rejected. Start the sign-in process again."},
      {std::make_exception_ptr(AuthProviderUnavailable()), "This sign-in provider is not configured yet."},
      {std::make_exception_ptr(AuthRemoteRequestFailed("accounts_not_configured")),
       "This sign-in provider is not configured yet."},
      {std::make_exception_ptr(AuthFlowExpired()), kGeneric},
      {std::make_exception_ptr(AuthIdentityUnavailable()), kGeneric},
      {std::make_exception_ptr(std::runtime_error("timeout")), kGeneric},
  };
  for (const auto& [error, sentence] : cases) EXPECT_EQ(loginFailureMessage(error), sentence);
}

// Adds the routing around the pages: a session change notifies m_refresh, and the router then
// evaluates its location again with the reader over the same container. Members are destroyed in
// reverse order, so the view goes before the router, and both before the container that the pages
// refer to.
class SignInRoutes : public AuthScreens {
 protected:
  // Builds the container, routes, router and view for one starting location, and returns once the
  // first page is in place.
  void start(const QString& location) {
    m_providers = container();
    std::vector<AppRoute> routes;
    routes.push_back(AppRoute::page("/login", [this](AppRouter& router, const RouterState& state) {
      LoginScreen::Actions actions;
      // The route state is captured by value, because the button is pressed long after this
      // builder has returned. authPageLocation uses it to carry the from parameter on to the next
      // page.
      actions.createAccount = [&router, state] { router.go(authPageLocation("/register", state)); };
      actions.forgotPassword = [&router, state] { router.go(authPageLocation("/forgot-password", state)); };
      return new LoginScreen(*m_providers, actions);
    }));
    routes.push_back(AppRoute::page("/register", [](AppRouter& router, const RouterState& state) {
      return new RegisterScreen([&router, state] { router.go(authPageLocation("/login", state)); });
    }));
    routes.push_back(AppRoute::page("/forgot-password", [](AppRouter& router, const RouterState& state) {
      return new ForgotPasswordScreen([&router, state] { router.go(authPageLocation("/login", state)); });
    }));
    // Plain labels stand in for the real pages; the tests only need these locations to exist as
    // redirect targets.
    for (const char* path : {"/dashboard", "/splash"}) {
      routes.push_back(AppRoute::page(path, [path](AppRouter&, const RouterState&) {
        auto* label = new QLabel(path);
        label->setObjectName(path);
        return label;
      }));
    }
    m_refresh = std::make_unique<RouterRefresh>();
    // The subscription is kept in a member, so notifications last as long as the fixture needs
    // them. Without them the router would not learn that a button changed the session.
    m_subscription = m_providers->listen(authControllerProvider,
                                         [this](const AsyncValue<AuthSession>&) { m_refresh->notify(); });
    m_router = buildAppRouter(AppRouterSetup{authStateReaderFor(*m_providers), std::move(routes), m_refresh.get(),
                                             nullptr, location});
    m_view = std::make_unique<RouterView>();
    m_view->resize(1100, 900);
    m_view->setRouter(m_router.get());
    m_view->show();
    testing::drainEvents();
  }
  // An empty string stands for a router that has no location yet.
  QString location() const { return m_router->currentLocation().value_or(""); }
  QWidget* page() const { return m_view->currentPageWidget(); }

  std::unique_ptr<ProviderContainer> m_providers;
  std::unique_ptr<RouterRefresh> m_refresh;
  ProviderSubscription m_subscription;
  std::unique_ptr<AppRouter> m_router;
  std::unique_ptr<RouterView> m_view;
};

TEST_F(SignInRoutes, OfflineAndGuestLeadToTheDashboardAndAreWrittenDown) {
  for (const auto& [button, file] :
       {std::pair{"login-offline-button",
                  R"({"status":"offline","displayName":"Offline User","userId":null,"email":null})"},
        std::pair{"login-guest-button", R"({"status":"guest","displayName":"Guest","userId":null,"email":null})"}}) {
    // Both rounds use the same folder. Without this, the file of the offline round would satisfy
    // the wait in the guest round at once.
    QFile::remove(m_folder.path() + "/session.json");
    start("/login");
    ASSERT_EQ(location(), "/login");
    // The button only changes the session; the move to the dashboard comes from the router's
    // reaction to it, which is why events are drained before the location is read.
    click(page(), button);
    testing::drainEvents();
    EXPECT_EQ(location(), "/dashboard") << button;
    // Written on a worker.
    ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(m_folder.path() + "/session.json"); })) << button;
    EXPECT_EQ(testing::readTextFile(m_folder.path() + "/session.json"), QByteArray(file)) << button;
  }
}

TEST_F(SignInRoutes, TheLocalPagesCheckTheirFieldsAndReturnToSignIn) {
  start("/register?from=account-cloud");
  ASSERT_EQ(location(), "/register?from=account-cloud");
  auto* screen = qobject_cast<RegisterScreen*>(page());
  ASSERT_NE(screen, nullptr);
  struct Case {
    const char* name;
    const char* email;
    const char* password;
    const char* confirmation;
    const char* message;
  };
  // Name and email count as missing when they are only blanks, but passwords are taken as typed: a
  // single space is accepted, and "pw" differs from "pw " with its trailing space. Only input that
  // passes all checks reaches the sentence that account creation isn't connected.
  for (const Case& c : {Case{"  ", "a@b.c", "pw", "pw", "Complete the required fields."},
                        Case{"Ana", " ", "pw", "pw", "Complete the required fields."},
                        Case{"Ana", "a@b.c", "", "", "Complete the required fields."},
                        Case{"Ana", "a@b.c", " ", " ", "Account creation is not connected yet."},
                        Case{"Ana", "a@b.c", "pw", "pw ", "Passwords do not match."}}) {
    find<QLineEdit>(screen, "register-display-name-field")->setText(c.name);
    find<QLineEdit>(screen, "register-email-field")->setText(c.email);
    find<QLineEdit>(screen, "register-password-field")->setText(c.password);
    find<QLineEdit>(screen, "register-confirm-password-field")->setText(c.confirmation);
    click(screen, "register-create-account-button");
    EXPECT_EQ(screen->message(), c.message);
    EXPECT_EQ(find<QLineEdit>(screen, "register-display-name-field")->text(), c.name) << "fields keep their texts";
  }
  // The from value has to survive each hop: register to login here, then login to forgot-password
  // and back below.
  click(screen, "register-sign-in-button");
  testing::drainEvents();
  EXPECT_EQ(location(), "/login?from=account-cloud");

  click(page(), "login-forgot-password-button");
  testing::drainEvents();
  ASSERT_EQ(location(), "/forgot-password?from=account-cloud");
  auto* forgot = qobject_cast<ForgotPasswordScreen*>(page());
  ASSERT_NE(forgot, nullptr);
  find<QLineEdit>(forgot, "forgot-password-email-field")->setText("   ");
  click(forgot, "forgot-password-send-button");
  EXPECT_EQ(forgot->message(), "Enter an email address.");
  // Only a blank address is refused on this page; the form of the address isn't checked.
  find<QLineEdit>(forgot, "forgot-password-email-field")->setText("not an address");
  click(forgot, "forgot-password-send-button");
  EXPECT_EQ(forgot->message(), "Password reset is not connected; no email was sent.");
  click(forgot, "forgot-password-back-button");
  testing::drainEvents();
  EXPECT_EQ(location(), "/login?from=account-cloud");

  // Without a from parameter, the way back is the bare login path, with no empty query added.
  start("/register");
  click(page(), "register-sign-in-button");
  testing::drainEvents();
  EXPECT_EQ(location(), "/login");
}

// Pictures of the three pages, light and dark, for people to look at.
TEST_F(AuthScreens, Tour) {
  // Outside the test's temporary folder, so the pictures are still there after the run. The names
  // are fixed, so a new run replaces them.
  const QString folder = QDir::tempPath() + "/zelk-auth-tour";
  QDir().mkpath(folder);
  auto providers = container();
  for (const bool dark : {false, true}) {
    // Applied before the screens of this round are built, so they are drawn in that mode from the
    // start.
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    const QString mode = dark ? "dark" : "light";
    // The first size is above the 1050 pixel limit and the second below it, so both login layouts
    // are pictured. With two modes that makes four login pictures, plus two for each of the other
    // pages.
    for (const QSize size : {QSize(1280, 860), QSize(720, 1100)}) {
      LoginScreen screen(*providers, LoginScreen::Actions{});
      screen.resize(size);
      screen.show();
      // An address without a dot in its domain and an empty password make both field errors show
      // in the picture.
      find<QLineEdit>(&screen, "login-email-field")->setText("ana@example");
      find<QAbstractButton>(&screen, "login-sign-in-button")->click();
      QCoreApplication::processEvents();
      EXPECT_TRUE(screen.grab().save(QStringLiteral("%1/login_%2_%3.png").arg(folder, mode).arg(size.width())));
    }
    RegisterScreen registration({});
    registration.resize(900, 820);
    registration.show();
    // Called with all fields empty, so the page is pictured together with its message about
    // required fields.
    registration.createAccount();
    QCoreApplication::processEvents();
    EXPECT_TRUE(registration.grab().save(QStringLiteral("%1/register_%2.png").arg(folder, mode)));
    ForgotPasswordScreen forgot({});
    forgot.resize(900, 600);
    forgot.show();
    // Submitting the empty form likewise brings up the page's message before the picture is taken.
    forgot.sendResetLink();
    QCoreApplication::processEvents();
    EXPECT_TRUE(forgot.grab().save(QStringLiteral("%1/forgot_password_%2.png").arg(folder, mode)));
  }
}

}  // namespace
}  // namespace zelk
