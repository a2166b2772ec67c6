#pragma once
#include "core/auth/auth_session.h"
#include "core/state/provider.h"

#include <optional>

namespace zelk {

// The session known at start: none by default; start-up overrides it with
// the loaded session or the offline one.
inline const Provider<std::optional<AuthSession>> initialAuthSessionProvider{
    "initialAuthSessionProvider", [](Ref) { return std::optional<AuthSession>(); }};

}  // namespace zelk
