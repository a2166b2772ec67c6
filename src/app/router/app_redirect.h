#pragma once
#include "app/router/app_route.h"
#include "core/auth/auth_state_value.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelk {

class RouteCapabilityGuard;
class RouteLocation;

// The app's redirect for one location: the capability guard first, then the
// sign-in rules that send the user to the splash screen, the sign-in screen
// or the dashboard. Returns none to stay. Never fails.
std::optional<QString> appRedirect(const RouteLocation& location, const AuthStateValue& auth,
                                   const RouteCapabilityGuard& guard);

// The redirect handed to the router: reads the sign-in state through `auth`
// on every run.
RouteRedirect makeAppRedirect(AuthStateReader auth, std::shared_ptr<const RouteCapabilityGuard> guard);

}  // namespace zelk
