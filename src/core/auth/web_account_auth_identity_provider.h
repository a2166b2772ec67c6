#pragma once
// Sign-in to the account service through the system browser: the
// authorization-code flow with PKCE (S256) and a random state, the session
// restored from the stored token, provider linking and remote sign-out. The
// session token lives only in the credential store.
#include "core/auth/auth_identity_provider.h"
#include "core/auth/pkce.h"

#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace zelk {

class AccountHttpClient;
class BrowserLauncher;
class CredentialStore;
class TimerSource;
struct HttpRequest;
struct HttpResponse;

class WebAccountAuthIdentityProvider final : public AuthIdentityProvider {
 public:
  static inline const QString kSessionTokenKey = QStringLiteral("account.session_token");
  static inline const QString kDefaultBaseUri = QStringLiteral("https://accounts.zelktalvenor.app");
  static inline const QString kBaseUriPreference = QStringLiteral("account/serviceBaseUri");

  struct Setup {
    std::shared_ptr<CredentialStore> credentials;
    std::shared_ptr<BrowserLauncher> browserLauncher;
    std::shared_ptr<AccountHttpClient> httpClient;
    // HTTPS; plain HTTP only to this machine's loopback.
    QUrl baseUri;
    TimerSource* timers = nullptr;
    SecureRandomSource random;
    std::chrono::milliseconds requestTimeout{20000};
    std::chrono::milliseconds flowTimeout{300000};
  };

  // Throws ArgumentError for a base address that is not acceptable.
  explicit WebAccountAuthIdentityProvider(Setup setup);
  ~WebAccountAuthIdentityProvider() override;

  // True for an absolute HTTPS address, or HTTP to a loopback host.
  static bool isAcceptableBaseUri(const QUrl& uri);

  // E-mail and password sign-in is not offered.
  QCoro::Task<AuthSession> signIn() override;
  QCoro::Task<AuthSession> signInWithProvider(QString provider);
  // True when the address was the callback of a pending sign-in or link.
  QCoro::Task<bool> completeCallback(QUrl uri);
  // The session of the stored token, or none; fails only when the credential
  // store cannot be read.
  QCoro::Task<std::optional<AuthSession>> restoreSession();
  QCoro::Task<AuthSession> linkProvider(QString provider);
  // The token is deleted whatever the service answers.
  QCoro::Task<void> logoutRemote();

  bool hasPendingFlow() const;

 private:
  struct Flow;
  struct State;

  QUrl endpoint(const QString& path) const;
  QCoro::Task<HttpResponse> send(HttpRequest request);
  QCoro::Task<AuthSession> exchangeCode(QString code, QString verifier, QString provider);
  QCoro::Task<AuthSession> withLinkedProviders(AuthSession session, QString token);
  QCoro::Task<void> completeLink(std::shared_ptr<Flow> flow, QUrl uri);
  QCoro::Task<AuthSession> startLink(std::shared_ptr<Flow> flow, QString token, QString challenge);
  std::shared_ptr<Flow> beginFlow(bool link, QString provider, QString state, QString verifier);

  Setup m_setup;
  std::shared_ptr<State> m_state;
};

}  // namespace zelk
