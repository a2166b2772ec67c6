/*
 * Gathers what the account subsystem needs before the first view. The session store with its first
 * session, and the identity provider, are prepared in separate try blocks, so losing one does not
 * cost the other. The callback scheme is registered last, and overrides() turns the result into
 * values for the providers that AuthController reads.
 */
#include "core/auth/account_startup.h"

#include "core/auth/account_http_client.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_session_store_io.h"
#include "core/auth/oauth_protocol_registration.h"
#include "core/auth/web_account_auth_identity_provider.h"
#include "core/platform/browser_launcher.h"
#include "core/platform/preferences.h"
#include "core/platform/process_runner.h"
#include "core/platform/timer_source.h"

namespace zelk {

QString accountServiceBaseUri(const Preferences* preferences) {
  if (preferences != nullptr) {
    const std::optional<QString> configured =
        preferences->getString(WebAccountAuthIdentityProvider::kBaseUriPreference);
    // Blanks around the setting are dropped for the check as well as for the result, so the
    // address that passed is the one used; a missing or refused one falls through to the default.
    if (configured && WebAccountAuthIdentityProvider::isAcceptableBaseUri(QUrl(configured->trimmed()))) {
      return configured->trimmed();
    }
  }
  return WebAccountAuthIdentityProvider::kDefaultBaseUri;
}

std::vector<ProviderOverride> AccountStartup::overrides() const {
  std::vector<ProviderOverride> result;
  if (store) result.push_back(authSessionStoreProvider.overrideWithValue(store));
  // Set even without a store, so that AuthController::build() has a session and need not load one.
  result.push_back(initialAuthSessionProvider.overrideWithValue(initialSession));
  if (identity) {
    result.push_back(authIdentityProviderProvider.overrideWithValue(std::shared_ptr<AuthIdentityProvider>(identity)));
  }
  return result;
}

QCoro::Task<AccountStartup> prepareAccountStartup(AccountStartupEnvironment environment) {
  AccountStartup startup;
  try {
    std::shared_ptr<AuthSessionStore> store = co_await createDiskAuthSessionStore(*environment.folders);
    startup.initialSession = co_await loadLocalFirstAuthSession(store);
    startup.store = std::move(store);
  } catch (...) {
    // A session file that cannot be read does not lead here: loadLocalFirstAuthSession already
    // answers it with the offline session, and the store is kept.
    startup.store.reset();
    startup.initialSession = AuthSession::offline();
  }

  try {
    ProcessRunner& processes = environment.processes != nullptr ? *environment.processes : ProcessRunner::system();
    WebAccountAuthIdentityProvider::Setup setup;
    setup.credentials = environment.credentials;
    setup.browserLauncher = std::make_shared<XdgBrowserLauncher>(processes);
    setup.httpClient = std::make_shared<QtAccountHttpClient>();
    setup.baseUri = QUrl(accountServiceBaseUri(environment.preferences));
    setup.timers = &TimerSource::system();
    startup.identity = std::make_shared<WebAccountAuthIdentityProvider>(std::move(setup));
  } catch (...) {
    // Without the account service every sign-in reports it as unavailable.
    startup.identity.reset();
  }

  if (environment.registration != nullptr) {
    startup.protocolRegistered = co_await environment.registration->ensureRegistered();
  }
  co_return startup;
}

}  // namespace zelk
