#pragma once
// The account subsystem's global providers; start-up overrides all three.
#include "core/auth/auth_identity_provider.h"
#include "core/auth/auth_session.h"
#include "core/auth/auth_session_store.h"
#include "core/state/provider.h"

#include <memory>
#include <optional>

namespace zelk {

// Where the guest and offline sessions are kept: in memory until start-up
// puts the disk store in.
inline const Provider<std::shared_ptr<AuthSessionStore>> authSessionStoreProvider{
    "authSessionStoreProvider",
    [](Ref) -> std::shared_ptr<AuthSessionStore> { return std::make_shared<InMemoryAuthSessionStore>(); }};

// The session known at start: none by default; start-up overrides it with
// the loaded session or the offline one.
inline const Provider<std::optional<AuthSession>> initialAuthSessionProvider{
    "initialAuthSessionProvider", [](Ref) { return std::optional<AuthSession>(); }};

// The account service as the auth controller reaches it; without one, every
// sign-in fails as unavailable.
inline const Provider<std::shared_ptr<AuthIdentityProvider>> authIdentityProviderProvider{
    "authIdentityProviderProvider", [](Ref) -> std::shared_ptr<AuthIdentityProvider> {
      static const auto unavailable = std::make_shared<UnavailableAuthIdentityProvider>();
      return unavailable;
    }};

}  // namespace zelk
