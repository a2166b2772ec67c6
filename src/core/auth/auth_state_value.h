#pragma once
#include "core/auth/auth_session.h"

#include <functional>
#include <optional>

namespace zelk {

// The sign-in state as the redirect reads it: the auth controller's
// asynchronous value. While loading or after a failure it may still carry the
// previous session.
struct AuthStateValue {
  enum class Phase { loading, data, error };

  Phase phase = Phase::loading;
  std::optional<AuthSession> session;

  static AuthStateValue loading(std::optional<AuthSession> previous = std::nullopt) {
    return {Phase::loading, std::move(previous)};
  }
  static AuthStateValue data(std::optional<AuthSession> session) { return {Phase::data, std::move(session)}; }
  static AuthStateValue error(std::optional<AuthSession> previous = std::nullopt) {
    return {Phase::error, std::move(previous)};
  }
};

// How the redirect gets the sign-in state each time it runs.
using AuthStateReader = std::function<AuthStateValue()>;

}  // namespace zelk
