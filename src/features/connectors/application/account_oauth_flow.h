#pragma once
// Checks a returning connector callback against the authorisation it
// belongs to, has the broker exchange the code, checks the answer and
// records the linked identity. Lives on the UI thread.
#include "core/auth/pkce.h"
#include "features/connectors/domain/oauth_authorization_request.h"
#include "features/connectors/domain/oauth_token_grant.h"

#include <QHash>
#include <QUrl>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class OAuthTokenBroker;
class OAuthTokenResponse;

class AccountOAuthFlow {
 public:
  explicit AccountOAuthFlow(std::shared_ptr<OAuthTokenBroker> broker, SecureRandomSource randomBytes = {},
                            const Clock* clock = nullptr);
  ~AccountOAuthFlow();

  // Where a started authorisation waits for its callback, keyed by its
  // state. Nothing in the app starts one yet.
  void addPendingAuthorization(QString state, OAuthAuthorizationRequest request);
  bool isPending(const QString& state) const { return m_pending.contains(state); }

  // Throws OAuthFlowException for every refusal. The pending authorisation
  // is consumed once the code is about to be exchanged, whatever follows.
  QCoro::Task<LinkedIdentityResult> completeAuthorization(QUrl callback);

  const QHash<QString, LinkedIdentity>& linkedIdentities() const { return m_linked; }
  const QHash<QString, OAuthTokenGrant>& grants() const { return m_grants; }

  // Refuses a response that breaks the link contract; throws
  // OAuthFlowException.
  static void checkTokenResponse(const QSet<QString>& requestedScopes, const QString& expectedProviderId,
                                 const OAuthTokenResponse& response, bool requiresRefreshToken,
                                 const DateTime& nowUtc);

 private:
  QHash<QString, QString> checkCallbackShape(const QUrl& callback) const;
  LinkedIdentityResult install(const OAuthTokenResponse& response, const QSet<QString>& scopes);

  std::shared_ptr<OAuthTokenBroker> m_broker;
  SecureRandomSource m_randomBytes;
  const Clock* m_clock;
  QHash<QString, OAuthAuthorizationRequest> m_pending;
  QHash<QString, LinkedIdentity> m_linked;
  QHash<QString, OAuthTokenGrant> m_grants;
};

}  // namespace zelk
