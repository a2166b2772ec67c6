/*
 * Holds the session as an AsyncValue and moves it between loading, data and error. build() picks
 * the first session; the sign-in methods show loading and then the outcome, while linking, signing
 * out and the local sessions skip the loading state. Each operation obtains its provider or store
 * before its first co_await, and the sign-in and linking methods ask mounted() afterwards before
 * they touch the state.
 */
#include "core/auth/auth_controller.h"

#include "core/auth/auth_exceptions.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_session_store_io.h"
#include "core/auth/web_account_auth_identity_provider.h"

namespace zelk {

std::shared_ptr<WebAccountAuthIdentityProvider> AuthController::accountService() const {
  // Null for the default provider, whose UnavailableAuthIdentityProvider fails the cast; callers
  // take that to mean there is no account service.
  return std::dynamic_pointer_cast<WebAccountAuthIdentityProvider>(ref().read(authIdentityProviderProvider));
}

bool AuthController::hasAccountService() const { return accountService() != nullptr; }

void AuthController::setError(std::exception_ptr error) {
  setState(AsyncValue<AuthSession>::error(std::move(error)).copyWithPrevious(state()));
}

void AuthController::setLoading() { setState(AsyncValue<AuthSession>::loading().copyWithPrevious(state())); }

QCoro::Task<AuthSession> AuthController::build() {
  std::optional<AuthSession> initial = ref().watch(initialAuthSessionProvider);
  // Nothing would ever finish a stored check, so it counts as offline.
  if (initial && initial->status == AuthStatus::checking) initial = AuthSession::offline();
  const std::shared_ptr<AuthSessionStore> store = ref().read(authSessionStoreProvider);
  const std::shared_ptr<WebAccountAuthIdentityProvider> service = accountService();
  if (service) {
    try {
      // A restored account session wins over the initial one. When there is none, or the attempt
      // fails, the local choice below applies.
      if (std::optional<AuthSession> restored = co_await service->restoreSession()) co_return *restored;
    } catch (...) {
      // The credential store could not be read: carry on with the local session.
    }
  }
  // Start-up overrides initialAuthSessionProvider with a session, so the store is loaded here only
  // when that override is absent.
  if (initial) co_return *initial;
  co_return co_await loadLocalFirstAuthSession(store);
}

QCoro::Task<void> AuthController::login() {
  const auto alive = retain();
  const std::shared_ptr<AuthIdentityProvider> identity = ref().read(authIdentityProviderProvider);
  setLoading();
  try {
    AuthSession session = co_await identity->signIn();
    if (mounted()) setData(std::move(session));
  } catch (...) {
    if (mounted()) setError(std::current_exception());
  }
}

QCoro::Task<void> AuthController::loginWithProvider(QString provider) {
  const auto alive = retain();
  const std::shared_ptr<WebAccountAuthIdentityProvider> service = accountService();
  if (!service) {
    // Reported before loading is shown, and as the error state rather than a throw, unlike
    // linkWithProvider.
    setError(std::make_exception_ptr(AuthIdentityUnavailable()));
    co_return;
  }
  setLoading();
  try {
    AuthSession session = co_await service->signInWithProvider(provider);
    if (mounted()) setData(std::move(session));
  } catch (...) {
    if (mounted()) setError(std::current_exception());
  }
}

QCoro::Task<void> AuthController::linkWithProvider(QString provider) {
  const auto alive = retain();
  const std::shared_ptr<WebAccountAuthIdentityProvider> service = accountService();
  if (!service) throw AuthIdentityUnavailable();
  // With no try and no loading state, a failure leaves the signed-in session in place and reaches
  // the caller.
  AuthSession session = co_await service->linkProvider(provider);
  if (mounted()) setData(std::move(session));
}

QCoro::Task<void> AuthController::logout() {
  const auto alive = retain();
  const std::shared_ptr<WebAccountAuthIdentityProvider> service = accountService();
  const std::shared_ptr<AuthSessionStore> store = ref().read(authSessionStoreProvider);
  // The state changes before either wait. The disk is cleared once the service has answered or
  // failed, so a failing service does not keep the stored session.
  setData(AuthSession::signedOut());
  if (service) {
    try {
      co_await service->logoutRemote();
    } catch (...) {
      // The local sign-out has happened; the service's answer changes nothing.
    }
  }
  try {
    co_await store->clear();
  } catch (...) {
    // A file that cannot be deleted is rewritten as offline on the next start.
  }
}

QCoro::Task<void> AuthController::continueAsGuest() { return enterLocalSession(AuthSession::guest()); }

QCoro::Task<void> AuthController::continueOffline() { return enterLocalSession(AuthSession::offline()); }

QCoro::Task<void> AuthController::enterLocalSession(AuthSession session) {
  const auto alive = retain();
  const std::shared_ptr<AuthSessionStore> store = ref().read(authSessionStoreProvider);
  // Shown before the save, so a slow or failing disk does not hold up the guest or offline
  // session.
  setData(session);
  try {
    co_await store->save(session);
  } catch (...) {
    // The session applies for this run even when it cannot be kept.
  }
}

}  // namespace zelk
