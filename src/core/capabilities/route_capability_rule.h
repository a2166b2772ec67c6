#pragma once
#include <QString>

#include <vector>

namespace zelk {

// Ties one exact route to the canonical capability it needs, and names where
// the user goes when that capability is not allowed.
struct RouteCapabilityRule {
  QString route;
  QString capability;
  // Must itself be a route that no rule gates.
  QString fallbackRoute;
};

// The shipped rules, in order.
const std::vector<RouteCapabilityRule>& appRouteCapabilityRules();

}  // namespace zelk
