/*
 * Gives sign-in tests a way to print sessions, to turn a thrown error into a comparable string,
 * and to run the real web account provider against a fake service. AccountServiceRig wires the
 * provider to an in-memory credential store, a fake browser and a fake timer source that the test
 * can reach too. A test sets the exchange reply first, then reads the state from the launched
 * address, delivers a callback and looks at the stored token.
 */
#pragma once
// What the sign-in tests share: a readable session in failure messages and
// the account-service provider wired to a fake service on 127.0.0.1.
#include "core/auth/account_http_client.h"
#include "core/auth/auth_exceptions.h"
#include "core/auth/auth_session.h"
#include "core/auth/auth_session_json.h"
#include "core/auth/oauth_callback_router.h"
#include "core/auth/web_account_auth_identity_provider.h"
#include "fake_account_service.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/fake_browser_launcher.h"
#include "support/in_memory_credential_store.h"
#include "support/temp_folders.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <ostream>

namespace zelk {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// AuthSession. A missing field prints as "-".
inline void PrintTo(const AuthSession& session, std::ostream* out) {
  *out << authStatusName(session.status).toStdString() << " name=" << session.displayName.value_or("-").toStdString()
       << " id=" << session.userId.value_or("-").toStdString()
       << " email=" << session.email.value_or("-").toStdString()
       << " provider=" << session.signInProvider.value_or("-").toStdString()
       << " linked=" << session.linkedProviders.join(',').toStdString();
}

namespace testing {

// The code of the error `action` ends with; "" when it succeeds, "(other)"
// for an error outside the sign-in family.
template <typename Action>
QString failureCode(Action action) {
  // The handlers are tried in order, so the catch-all has to stay last or it would hide the two
  // specific results.
  try {
    action();
  } catch (const AuthException& error) {
    return error.code();
  } catch (const AuthIdentityUnavailable&) {
    return QStringLiteral("(unavailable)");
  } catch (...) {
    return QStringLiteral("(other)");
  }
  return {};
}

struct AccountServiceRig {
  FakeAccountService service;
  // Shared with the provider, so a test can seed or inspect what the provider stores.
  std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
  std::shared_ptr<FakeBrowserLauncher> browser = std::make_shared<FakeBrowserLauncher>();
  // The provider gets a plain pointer to this. Members are destroyed in reverse order, so it must
  // stay declared before provider to outlive the rig's reference to it.
  FakeTimerSource timers;
  std::shared_ptr<WebAccountAuthIdentityProvider> provider;

  explicit AccountServiceRig(std::chrono::milliseconds requestTimeout = std::chrono::milliseconds(20000)) {
    WebAccountAuthIdentityProvider::Setup setup;
    setup.credentials = credentials;
    setup.browserLauncher = browser;
    setup.httpClient = std::make_shared<QtAccountHttpClient>();
    setup.baseUri = QUrl(service.baseUri());
    setup.timers = &timers;
    setup.requestTimeout = requestTimeout;
    provider = std::make_shared<WebAccountAuthIdentityProvider>(std::move(setup));
  }

  // The browser's last address, its query read back.
  QUrlQuery lastBrowserQuery() const { return QUrlQuery(browser->launched.constLast()); }
  // Needs a sign-in that has already opened the browser, since constLast requires a non-empty
  // list.
  QString lastState() const { return lastBrowserQuery().queryItemValue(QStringLiteral("state")); }

  // The callback the service would send the browser to.
  static QUrl callback(const QString& query) {
    // The query is passed without its leading question mark, for example "code=c&state=s".
    return QUrl(OAuthCallbackRouter::kRedirectUri + QLatin1Char('?') + query);
  }
  // Hands the address straight to the provider and returns its answer once the exchange is over,
  // so answerExchange must be called beforehand.
  bool deliver(const QString& query) { return blockingWait(provider->completeCallback(callback(query))); }

  void answerExchange(const QByteArray& body, int status = 200) {
    service.setReply(QStringLiteral("POST /api/auth/exchange"), CannedReply{status, body, 0});
  }
  // Reads the credential store directly, so std::nullopt means that no token is stored, as
  // distinct from an empty one.
  std::optional<QString> token() const {
    const auto it = credentials->values().constFind(WebAccountAuthIdentityProvider::kSessionTokenKey);
    return it == credentials->values().constEnd() ? std::nullopt : std::optional<QString>(*it);
  }
};

// The name has a blank on either side, which lets a test tell a trimmed display name from the raw
// one.
inline const QByteArray kAnaExchange =
    R"({"ok":true,"session_token":"tok-123",)"
    R"("user":{"id":"u-1","provider":"google","name":" Ana ","email":"ana@example.com"}})";

}  // namespace testing
}  // namespace zelk
