#pragma once
#include "core/capabilities/route_capability_rule.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zelk {

// Sends a gated route to its fallback while its capability is not allowed.
// The router asks it before any sign-in rule.
class RouteCapabilityGuard {
 public:
  // Builds the guard over the shipped rules with nothing allowed yet.
  RouteCapabilityGuard();
  // Throws ArgumentError when the rules contradict the capability map: a
  // route gated twice, an unknown capability, or a fallback that is gated.
  explicit RouteCapabilityGuard(const std::vector<RouteCapabilityRule>& rules);

  // Throws ArgumentError for an id that is not canonical.
  void allowCapability(const QString& capability);

  // The fallback when the exact path is gated by a capability not allowed.
  std::optional<QString> redirectFor(const QString& path) const;

 private:
  QHash<QString, RouteCapabilityRule> m_rules;
  QSet<QString> m_allowed;
};

// The guard the router uses: every gated capability of this build allowed.
RouteCapabilityGuard buildAppRouteGuard();

}  // namespace zelk
