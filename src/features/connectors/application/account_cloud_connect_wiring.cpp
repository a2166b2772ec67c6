/*
 * Connects an OAuth flow with the credential-backed stores for client ids and token grants. A
 * callback URL enters through the handler or directly through completeAuthorization(), passes the
 * flow's checks and token exchange, and ends as a written grant. Client id calls go straight to
 * the configuration store.
 */
#include "features/connectors/application/account_cloud_connect_wiring.h"

#include "core/auth/account_http_client.h"
#include "core/platform/browser_launcher.h"
#include "core/platform/process_runner.h"
#include "features/connectors/application/account_oauth_flow.h"
#include "features/connectors/application/http_oauth_token_broker.h"
#include "features/connectors/application/oauth_client_configuration_store.h"
#include "features/connectors/application/oauth_token_grant_store.h"

namespace zelk {

// One credential store backs both the client ids and the grants, and the broker and the flow are
// given the same clock.
AccountCloudConnectWiring::AccountCloudConnectWiring(std::shared_ptr<CredentialStore> store,
                                                     std::shared_ptr<AccountHttpClient> http, const Clock* clock)
    : m_flow(std::make_unique<AccountOAuthFlow>(
          std::make_shared<HttpOAuthTokenBroker>(http ? std::move(http) : std::make_shared<QtAccountHttpClient>(),
                                                 clock),
          SecureRandomSource(), clock)),
      m_clients(std::make_unique<OAuthClientConfigurationStore>(store)),
      m_grants(std::make_unique<OAuthTokenGrantStore>(store)),
      m_browser(std::make_unique<XdgBrowserLauncher>(ProcessRunner::system())) {}

// Defined here because the header only forward-declares the member types, and unique_ptr needs
// them complete to delete them.
AccountCloudConnectWiring::~AccountCloudConnectWiring() = default;

void AccountCloudConnectWiring::onConnectProvider(const ProviderConnectorEntry&) {}

QCoro::Task<LinkedIdentityResult> AccountCloudConnectWiring::completeAuthorization(QUrl callback) {
  LinkedIdentityResult result = co_await m_flow->completeAuthorization(std::move(callback));
  // A throwing flow skips this line, and a throwing write keeps the result from the caller.
  co_await m_grants->write(result.grant);
  co_return result;
}

bool AccountCloudConnectWiring::usesManagedClientId(const QString& providerId) const {
  return m_clients->managedClientIdFor(providerId).has_value();
}

QCoro::Task<void> AccountCloudConnectWiring::setClientId(QString clientId, QString providerId) {
  co_await m_clients->writeClientId(std::move(clientId), std::move(providerId));
}

namespace {

// Taking the shared_ptr by value keeps the wiring alive in the coroutine frame while the
// completion is suspended, even if the handler itself is gone.
QCoro::Task<void> completeConnectorCallback(std::shared_ptr<AccountCloudConnectWiring> wiring, QUrl uri) {
  co_await wiring->completeAuthorization(std::move(uri));
}

}  // namespace

OAuthCallbackHandler connectorCallbackHandler(std::shared_ptr<AccountCloudConnectWiring> wiring) {
  return [wiring](QUrl uri) { return completeConnectorCallback(wiring, std::move(uri)); };
}

}  // namespace zelk
