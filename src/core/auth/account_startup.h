#pragma once
// What start-up does for the account subsystem before the first view: the
// disk session store, the session to start with, the account service's
// identity provider and the callback-scheme registration.
#include "core/auth/auth_session.h"
#include "core/state/provider_core.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelk {

class AuthSessionStore;
class CredentialStore;
class OAuthProtocolRegistration;
class Preferences;
class ProcessRunner;
class WebAccountAuthIdentityProvider;
class WellKnownFolders;

struct AccountStartupEnvironment {
  const WellKnownFolders* folders = nullptr;
  // The account service's base address is read here; may be null.
  const Preferences* preferences = nullptr;
  std::shared_ptr<CredentialStore> credentials;
  ProcessRunner* processes = nullptr;
  // Null skips the registration.
  OAuthProtocolRegistration* registration = nullptr;
};

struct AccountStartup {
  // Null when the store could not be made or read; the container's default
  // then applies.
  std::shared_ptr<AuthSessionStore> store;
  AuthSession initialSession = AuthSession::offline();
  // Null when no acceptable account-service address is configured.
  std::shared_ptr<WebAccountAuthIdentityProvider> identity;
  bool protocolRegistered = false;

  // The store (when there is one), the initial session and the provider, in
  // that order.
  std::vector<ProviderOverride> overrides() const;
};

// Never fails.
QCoro::Task<AccountStartup> prepareAccountStartup(AccountStartupEnvironment environment);

// The configured base address of the account service, or the default when
// none, or none acceptable, is set.
QString accountServiceBaseUri(const Preferences* preferences);

}  // namespace zelk
