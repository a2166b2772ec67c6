/*
 * Fails every sign-in as unavailable, at the co_await rather than at the call, because the
 * unreachable co_return makes signIn a coroutine.
 */
#include "core/auth/auth_identity_provider.h"

#include "core/auth/auth_exceptions.h"

namespace zelk {

QCoro::Task<AuthSession> UnavailableAuthIdentityProvider::signIn() {
  throw AuthIdentityUnavailable();
  co_return AuthSession::signedOut();
}

}  // namespace zelk
