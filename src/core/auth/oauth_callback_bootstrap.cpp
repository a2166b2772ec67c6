/*
 * Finds a callback address in the start arguments, runs the stored handler on it and turns the
 * outcome into a bool. The handler built here offers each address to the account service's
 * provider first and passes it to the connector flow when that provider answers false.
 */
#include "core/auth/oauth_callback_bootstrap.h"

#include "core/auth/oauth_callback_router.h"
#include "core/errors.h"
#include "core/auth/web_account_auth_identity_provider.h"

namespace zelk {

OAuthCallbackBootstrap::OAuthCallbackBootstrap(OAuthCallbackHandler handler) : m_handler(std::move(handler)) {}

QCoro::Task<bool> OAuthCallbackBootstrap::process(QStringList arguments) {
  const std::optional<QUrl> uri = OAuthCallbackRouter::uriFromArguments(arguments);
  if (!uri || !m_handler) co_return false;
  // The coroutine keeps its own copy, so the callable stays alive across the suspension even if
  // this object goes away.
  const OAuthCallbackHandler handler = m_handler;
  try {
    co_await handler(*uri);
    co_return true;
  } catch (...) {
    // The flow that waits for the callback reports its own failure.
  }
  co_return false;
}

namespace {

QCoro::Task<void> dispatch(std::shared_ptr<AuthIdentityProvider> identity, OAuthCallbackHandler connectors, QUrl uri) {
  if (auto service = std::dynamic_pointer_cast<WebAccountAuthIdentityProvider>(identity)) {
    if (co_await service->completeCallback(uri)) co_return;
  }
  if (!connectors) throw StateError(QStringLiteral("No connector authorisation is waiting for this callback"));
  co_await connectors(uri);
}

}  // namespace

OAuthCallbackHandler makeOAuthCallbackDispatch(std::shared_ptr<AuthIdentityProvider> identity,
                                               OAuthCallbackHandler connectors) {
  // dispatch takes its parameters by value, so its coroutine frame owns them after this lambda has
  // returned.
  return [identity, connectors](QUrl uri) { return dispatch(identity, connectors, std::move(uri)); };
}

}  // namespace zelk
