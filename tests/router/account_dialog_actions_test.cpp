/*
 * Runs the account dialogs' flows from start to finish against fakes. A test starts a flow, finds
 * the dialog it opened by widget type, clicks or destroys something, then calls settle() so that
 * the waiting coroutine can go on. The task stays in a local variable meanwhile, and isReady()
 * tells whether the flow has ended. What the flow did is read from the lists kept by the fakes and
 * from the notices the fixture gathers.
 */
#include "app/router/account_dialog_actions.h"
#include "app/router/account_linking.h"
#include "app/router/add_sign_in_method_dialog.h"
#include "app/router/app_router.h"
#include "app/router/managed_oauth_configuration_dialog.h"
#include "app/router/oauth_client_id_dialog.h"
#include "core/auth/oauth_client_id_wiring.h"
#include "core/errors.h"
#include "test_routes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using namespace std::chrono_literals;

// Compared as a whole, so a test checks wording, order and duration of its notices in one
// expectation. An empty duration means the flow named none.
struct Notice {
  QString text;
  std::optional<std::chrono::milliseconds> duration;
  bool operator==(const Notice&) const = default;
};

// Answers from public fields, which a test may change between two flows that share the same
// object.
class FakeAccountLinking final : public AccountLinking {
 public:
  std::optional<AuthSession> session;
  bool canLink = true;
  bool failLink = false;
  QStringList linkCalls;

  std::optional<AuthSession> currentSession() const override { return session; }
  bool canLinkProviders() const override { return canLink; }
  // The attempt is noted before the failure, so linkCalls holds refused links too. The exception
  // is kept in the task and comes out where the flow awaits it.
  QCoro::Task<void> linkWithProvider(QString provider) override {
    linkCalls << provider;
    if (failLink) throw StateError("denied");
    co_return;
  }
  // Rethrowing is how the message is reached through an exception_ptr. With "github" and
  // StateError("denied") the result is "Could not connect github account: denied." An exception
  // that is not a ZelkException would leave this method.
  QString linkFailureMessage(const QString& provider, std::exception_ptr error) const override {
    try {
      std::rethrow_exception(error);
    } catch (const ZelkException& e) {
      return "Could not connect " + provider + " account: " + e.message() + ".";
    }
  }
};

// One managed flag answers for whichever provider is asked about.
class FakeClientIdWiring final : public OAuthClientIdWiring {
 public:
  bool managed = false;
  bool failStore = false;
  QList<std::pair<QString, QString>> stored;

  bool usesManagedClientId(const QString&) const override { return managed; }
  // Here the failure comes before the append, so stored holds successful saves only, unlike
  // linkCalls in the linking fake.
  QCoro::Task<void> setClientId(QString clientId, QString providerId) override {
    if (failStore) throw StateError("vault locked");
    stored.append({clientId, providerId});
    co_return;
  }
};

AuthSession signedIn(std::optional<QString> signInProvider, QStringList linked) {
  return AuthSession{AuthStatus::authenticated, "Ana", std::move(signInProvider), std::move(linked)};
}

// Delivers the dialog's close to the waiting flow and deletes what it dropped.
void settle() {
  QCoreApplication::sendPostedEvents();
  // Outside a running event loop a plain sendPostedEvents() passes over deferred deletes, so they
  // are asked for by type. They come second because the events delivered first may be what posts
  // them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AccountDialogActions : public ::testing::Test {
 protected:
  // Each call returns a context of its own, so a test can set another view or a router on it
  // without affecting the rest. The notice callback holds this, so a flow must not report after
  // the fixture is gone.
  AccountDialogContext context() {
    return AccountDialogContext{&m_view, nullptr, [this](const QString& text, auto duration) {
                                  notices.push_back({text, duration});
                                }};
  }

  QWidget m_view;
  std::vector<Notice> notices;
};

TEST_F(AccountDialogActions, OffersOnlyProvidersNotLinkedYet) {
  using Offered = QList<std::pair<QString, QString>>;
  // The provider used to sign in and the linked list both count as connected: "google" with an
  // empty list leaves only GitHub. With neither, both are offered, Google first.
  EXPECT_EQ(linkableProviders(signedIn("google", {})), (Offered{{"github", "GitHub"}}));
  EXPECT_EQ(linkableProviders(signedIn(std::nullopt, {"github"})), (Offered{{"google", "Google"}}));
  EXPECT_EQ(linkableProviders(signedIn(std::nullopt, {})), (Offered{{"google", "Google"}, {"github", "GitHub"}}));

  auto linking = std::make_shared<FakeAccountLinking>();
  // Nothing is left to offer here, yet the dialog still opens, with a sentence in place of the
  // buttons.
  linking->session = signedIn("google", {"github"});
  QCoro::Task<void> flow = openAccountProviderLinkDialog(context(), linking);
  auto* dialog = m_view.findChild<AddSignInMethodDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Add another sign-in method");
  EXPECT_EQ(dialog->findChild<QLabel*>("add-sign-in-method-none")->text(), "Google and GitHub are already connected.");
  EXPECT_TRUE(dialog->findChildren<QPushButton*>().isEmpty());
  dialog->reject();
  settle();
  EXPECT_TRUE(flow.isReady());
  EXPECT_TRUE(linking->linkCalls.isEmpty());
  EXPECT_TRUE(notices.empty());
}

TEST_F(AccountDialogActions, LinksTheChosenProviderAndReportsTheOutcome) {
  auto linking = std::make_shared<FakeAccountLinking>();
  linking->session = signedIn("google", {});
  // Both rounds look under the same m_view. If settle() had not deleted the first dialog, the
  // second findChild could return that one.
  for (const bool fail : {false, true}) {
    linking->failLink = fail;
    QCoro::Task<void> flow = openAccountProviderLinkDialog(context(), linking);
    auto* dialog = m_view.findChild<AddSignInMethodDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>("add-sign-in-method-google"), nullptr);
    dialog->findChild<QPushButton*>("add-sign-in-method-github")->click();
    settle();
    EXPECT_TRUE(flow.isReady());
  }
  // Two entries, because the refused second attempt is recorded as well.
  EXPECT_EQ(linking->linkCalls, (QStringList{"github", "github"}));
  EXPECT_EQ(notices, (std::vector<Notice>{{"github account connected.", std::nullopt},
                                          {"Could not connect github account: denied.", std::nullopt}}));
}

// Both early exits end without waiting for anything, so isReady() holds without settle(). A guest
// is sent to the login page with the origin in its query, while a signed-in user whose linking is
// unavailable gets a four-second notice.
TEST_F(AccountDialogActions, WithoutASignedInSessionOrLinkingThereIsNoDialog) {
  AppRouterConfig config;
  config.routes = testing::labelRoutes({"/login", "/account/cloud-center"});
  config.initialLocation = "/account/cloud-center";
  AppRouter router(std::move(config));
  router.start();
  AccountDialogContext withRouter = context();
  withRouter.router = &router;

  auto linking = std::make_shared<FakeAccountLinking>();
  linking->session = AuthSession{AuthStatus::guest, "Guest", std::nullopt, {}};
  QCoro::Task<void> guest = openAccountProviderLinkDialog(withRouter, linking);
  EXPECT_EQ(router.currentLocation(), QString("/login?from=account-cloud"));

  linking->session = signedIn(std::nullopt, {});
  linking->canLink = false;
  QCoro::Task<void> unavailable = openAccountProviderLinkDialog(withRouter, linking);
  EXPECT_TRUE(guest.isReady());
  EXPECT_TRUE(unavailable.isReady());
  EXPECT_EQ(m_view.findChild<QDialog*>(), nullptr);
  EXPECT_EQ(notices, (std::vector<Notice>{{"Account linking is not available.", 4000ms}}));
}

TEST_F(AccountDialogActions, AChoiceMadeAfterTheViewWentAwayIsDropped) {
  QWidget window;
  // The dialog is looked up under the window and outlives the view, which is what lets a button
  // still be clicked after the view is deleted.
  auto* view = new QWidget(&window);
  auto linking = std::make_shared<FakeAccountLinking>();
  linking->session = signedIn(std::nullopt, {});
  AccountDialogContext forView = context();
  forView.view = view;
  QCoro::Task<void> flow = openAccountProviderLinkDialog(forView, linking);
  auto* dialog = window.findChild<AddSignInMethodDialog*>();
  ASSERT_NE(dialog, nullptr);
  delete view;
  dialog->findChild<QPushButton*>("add-sign-in-method-google")->click();
  settle();
  EXPECT_TRUE(flow.isReady());
  EXPECT_TRUE(linking->linkCalls.isEmpty());
  EXPECT_TRUE(notices.empty());
}

// Each case takes away a different widget while the flow waits. The flow must end without a
// notice, and its dialog must be gone too.
TEST_F(AccountDialogActions, AFlowEndsWhenItsDialogOrViewGoesAway) {
  enum class Flow { link, configure };
  enum class Gone { window, view, dialog };
  struct Case {
    Flow flow;
    Gone gone;
  };
  for (const Case c : {Case{Flow::link, Gone::window}, Case{Flow::link, Gone::view}, Case{Flow::link, Gone::dialog},
                       Case{Flow::configure, Gone::window}, Case{Flow::configure, Gone::view}}) {
    // Enum values as flow/gone: "0/2" is the link flow whose dialog was deleted.
    const std::string label = std::to_string(static_cast<int>(c.flow)) + "/" + std::to_string(int(c.gone));
    auto* window = new QWidget;
    // Turns null when the window deletes its child, so no dangling pointer is left in the window
    // case.
    QPointer<QWidget> view = new QWidget(window);
    auto linking = std::make_shared<FakeAccountLinking>();
    linking->session = signedIn(std::nullopt, {});
    auto wiring = std::make_shared<FakeClientIdWiring>();
    AccountDialogContext forView = context();
    forView.view = view;
    {
      // The task lives in this inner block so that its coroutine frame, with the shared pointers
      // it was given, is destroyed before the use counts are read.
      QCoro::Task<void> flow = c.flow == Flow::link ? openAccountProviderLinkDialog(forView, linking)
                                                    : configureOAuthClientId(forView, wiring, "openai", "OpenAI");
      QPointer<QDialog> dialog = window->findChild<QDialog*>();
      ASSERT_NE(dialog, nullptr) << label;
      switch (c.gone) {
        case Gone::window: delete window; break;
        case Gone::view: delete view; break;
        case Gone::dialog: delete dialog; break;
      }
      settle();
      EXPECT_TRUE(flow.isReady()) << label;
      EXPECT_TRUE(dialog.isNull()) << label;
    }
    // Once the flow is over, nothing holds on to what it was given.
    EXPECT_EQ(linking.use_count(), 1) << label;
    EXPECT_EQ(wiring.use_count(), 1) << label;
    // In the window case the switch has already deleted it, and a second delete would be undefined
    // behaviour.
    if (c.gone != Gone::window) delete window;
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(AccountDialogActions, StoresATrimmedClientIdAndReportsTheOutcome) {
  auto wiring = std::make_shared<FakeClientIdWiring>();
  for (const bool fail : {false, true}) {
    wiring->failStore = fail;
    QCoro::Task<void> flow = configureOAuthClientId(context(), wiring, "openai", "OpenAI");
    auto* dialog = m_view.findChild<OAuthClientIdDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Configure OpenAI");
    auto* save = dialog->findChild<QPushButton*>("oauth-client-id-save");
    save->click();  // empty: the button does nothing
    EXPECT_TRUE(dialog->isVisible());
    // Spaces and the tab at both ends are dropped, so "client-123" is what reaches the wiring.
    dialog->findChild<QLineEdit*>("oauth-client-id-field")->setText("  client-123 \t");
    save->click();
    settle();
    EXPECT_TRUE(flow.isReady());
  }
  // One entry for two rounds, since the fake throws before storing in the second. The failure
  // notice is a fixed sentence and does not carry the fake's "vault locked".
  EXPECT_EQ(wiring->stored, (QList<std::pair<QString, QString>>{{"client-123", "openai"}}));
  EXPECT_EQ(notices, (std::vector<Notice>{{"OpenAI client ID saved.", std::nullopt},
                                          {"Could not save OpenAI configuration.", std::nullopt}}));
}

TEST_F(AccountDialogActions, KeyboardSubmitCancelAndManagedIdsStoreNothing) {
  auto wiring = std::make_shared<FakeClientIdWiring>();

  QCoro::Task<void> submitted = configureOAuthClientId(context(), wiring, "openai", "OpenAI");
  auto* dialog = m_view.findChild<OAuthClientIdDialog*>();
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>("oauth-client-id-field");
  field->setText("   ");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());  // closes even with nothing typed
  // Read before settle(), which may delete the closed dialog.
  EXPECT_EQ(dialog->clientId(), QString(""));
  // Also clears the way for the next flow, whose dialog is looked up under the same m_view.
  settle();
  EXPECT_TRUE(submitted.isReady());

  QCoro::Task<void> cancelled = configureOAuthClientId(context(), wiring, "openai", "OpenAI");
  m_view.findChild<OAuthClientIdDialog*>()->findChild<QPushButton*>("oauth-client-id-cancel")->click();
  settle();
  EXPECT_TRUE(cancelled.isReady());

  wiring->managed = true;
  QCoro::Task<void> managed = configureOAuthClientId(context(), wiring, "google-drive", "Google Drive");
  // The managed flow is over at once, while its notice is still open: there is no answer to wait
  // for.
  EXPECT_TRUE(managed.isReady());
  EXPECT_EQ(m_view.findChild<OAuthClientIdDialog*>(), nullptr);
  auto* notice = m_view.findChild<ManagedOAuthConfigurationDialog*>();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->windowTitle(), "Google Drive managed configuration");
  notice->findChild<QPushButton*>("managed-oauth-configuration-close")->click();
  settle();
  EXPECT_EQ(m_view.findChild<ManagedOAuthConfigurationDialog*>(), nullptr);

  EXPECT_TRUE(wiring->stored.isEmpty());
  EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace zelk
