#pragma once
// The app's current session and the only place that changes it. The router
// re-runs its redirects whenever it changes.
#include "core/auth/auth_session.h"
#include "core/state/async_notifier.h"

namespace zelk {

class WebAccountAuthIdentityProvider;

class AuthController final : public AsyncNotifier<AuthSession> {
 public:
  // The restored account session, else the initial session, else the
  // session of the store.
  QCoro::Task<AuthSession> build() override;

  // E-mail and password sign-in; ends in the error state with either
  // identity provider of this app.
  QCoro::Task<void> login();
  // Browser sign-in with "google" or "github"; failures become the error
  // state, never the caller's.
  QCoro::Task<void> loginWithProvider(QString provider);
  // Links another provider to the signed-in account; failures reach the
  // caller and leave the state alone.
  QCoro::Task<void> linkWithProvider(QString provider);
  // Signed out at once, then at the account service and on disk.
  QCoro::Task<void> logout();
  QCoro::Task<void> continueAsGuest();
  QCoro::Task<void> continueOffline();

  // True when the configured identity provider is the account service's.
  bool hasAccountService() const;

 private:
  std::shared_ptr<WebAccountAuthIdentityProvider> accountService() const;
  QCoro::Task<void> enterLocalSession(AuthSession session);
  void setError(std::exception_ptr error);
  void setLoading();
};

inline const AsyncNotifierProvider<AuthController> authControllerProvider{"authControllerProvider"};

}  // namespace zelk
