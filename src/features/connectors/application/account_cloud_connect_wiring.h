#pragma once
// The one object the router and the account centre talk to about cloud
// connectors: starting a link, completing its callback, client ids.
#include "core/auth/oauth_callback_bootstrap.h"
#include "core/auth/oauth_client_id_wiring.h"
#include "features/connectors/domain/oauth_token_grant.h"

#include <QUrl>

#include <memory>

namespace zelk {

class AccountHttpClient;
class AccountOAuthFlow;
class BrowserLauncher;
class Clock;
class CredentialStore;
class OAuthClientConfigurationStore;
class OAuthTokenGrantStore;
class ProviderConnectorEntry;

class AccountCloudConnectWiring final : public OAuthClientIdWiring {
 public:
  // A null HTTP client gets a new one; a null clock is the system clock.
  explicit AccountCloudConnectWiring(std::shared_ptr<CredentialStore> store,
                                     std::shared_ptr<AccountHttpClient> http = nullptr, const Clock* clock = nullptr);
  ~AccountCloudConnectWiring() override;

  // Starting an authorisation is not offered yet: nothing is registered,
  // opened or stored.
  void onConnectProvider(const ProviderConnectorEntry& entry);
  // The flow's result, its grant written to the grant store before it is
  // returned; nothing is written when the flow refuses.
  QCoro::Task<LinkedIdentityResult> completeAuthorization(QUrl callback);

  bool usesManagedClientId(const QString& providerId) const override;
  QCoro::Task<void> setClientId(QString clientId, QString providerId) override;

  AccountOAuthFlow& flow() { return *m_flow; }

 private:
  std::unique_ptr<AccountOAuthFlow> m_flow;
  std::unique_ptr<OAuthClientConfigurationStore> m_clients;
  std::unique_ptr<OAuthTokenGrantStore> m_grants;
  // Kept for the start step; unused until links can be started.
  std::unique_ptr<BrowserLauncher> m_browser;
};

// What the callback intake hands the callbacks the account service does not
// claim: the wiring's completion, its result dropped.
OAuthCallbackHandler connectorCallbackHandler(std::shared_ptr<AccountCloudConnectWiring> wiring);

}  // namespace zelk
