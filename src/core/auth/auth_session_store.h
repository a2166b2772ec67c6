#pragma once
#include "core/auth/auth_session.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

// Where the session is kept between runs.
class AuthSessionStore {
 public:
  virtual ~AuthSessionStore() = default;
  virtual QCoro::Task<std::optional<AuthSession>> load() = 0;
  virtual QCoro::Task<void> save(AuthSession session) = 0;
  virtual QCoro::Task<void> clear() = 0;
};

// The default store until start-up puts the disk store in its place.
class InMemoryAuthSessionStore final : public AuthSessionStore {
 public:
  QCoro::Task<std::optional<AuthSession>> load() override { co_return m_session; }
  QCoro::Task<void> save(AuthSession session) override {
    m_session = std::move(session);
    co_return;
  }
  QCoro::Task<void> clear() override {
    m_session.reset();
    co_return;
  }

 private:
  std::optional<AuthSession> m_session;
};

}  // namespace zelk
