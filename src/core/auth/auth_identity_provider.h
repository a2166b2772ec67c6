#pragma once
#include "core/auth/auth_session.h"

#include <qcoro/qcorotask.h>

namespace zelk {

// How the auth controller reaches an account service.
class AuthIdentityProvider {
 public:
  virtual ~AuthIdentityProvider() = default;
  // E-mail and password sign-in; no provider of this app offers it.
  virtual QCoro::Task<AuthSession> signIn() = 0;
};

// The provider used when no account service is configured.
class UnavailableAuthIdentityProvider final : public AuthIdentityProvider {
 public:
  QCoro::Task<AuthSession> signIn() override;
};

}  // namespace zelk
