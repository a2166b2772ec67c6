/*
 * Translates the auth controller's async state into the value the router reads, and builds the
 * page locations that remember where sign-in was opened from.
 */
#include "features/auth/application/auth_router_state.h"

#include "core/auth/auth_controller.h"
#include "core/state/provider_container.h"

namespace zelk {

AuthStateValue authStateValueOf(const AsyncValue<AuthSession>& state) {
  // Taken before the state is examined, so a loading or failed state still carries the session it
  // holds.
  std::optional<AuthSession> session;
  if (const AuthSession* value = state.valueOrNull()) session = *value;
  // Loading is tested first and wins over an error.
  if (state.isLoading()) return AuthStateValue::loading(std::move(session));
  if (state.isError()) return AuthStateValue::error(std::move(session));
  return AuthStateValue::data(std::move(session));
}

AuthStateReader authStateReaderFor(ProviderContainer& providers) {
  // Captures the container by reference, so it has to outlive the reader.
  return [&providers] { return authStateValueOf(providers.read(authControllerProvider)); };
}

QString authPageLocation(const QString& path, const RouterState& from) {
  // Only this exact value is passed on; any other "from" is dropped.
  if (from.queryParameters.value(QStringLiteral("from")) == QLatin1String("account-cloud")) {
    return path + QStringLiteral("?from=account-cloud");
  }
  return path;
}

}  // namespace zelk
