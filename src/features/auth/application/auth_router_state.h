#pragma once
// How the router sees the auth controller: its value as the redirect reads
// it, and the locations the sign-in pages lead to.
#include "core/auth/auth_session.h"
#include "core/auth/auth_state_value.h"
#include "core/routing/router_state.h"
#include "core/state/async_value.h"

namespace zelk {

class ProviderContainer;

AuthStateValue authStateValueOf(const AsyncValue<AuthSession>& state);
// Reads authControllerProvider of `providers` on every call.
AuthStateReader authStateReaderFor(ProviderContainer& providers);

// `path`, with "?from=account-cloud" when the sign-in page was opened from
// the account centre.
QString authPageLocation(const QString& path, const RouterState& from);

}  // namespace zelk
