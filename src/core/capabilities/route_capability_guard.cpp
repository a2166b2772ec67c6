/*
 * Decides whether a path may be shown or must give way to a fallback route. The constructor checks
 * the rules and indexes them by route, allowCapability then opens capabilities one by one, and
 * redirectFor looks a path up against both. A guard that was built has no gated fallback, so one
 * redirect is enough.
 */
#include "core/capabilities/route_capability_guard.h"

#include "core/capabilities/reactivation_dependency_map.h"
#include "core/errors.h"

namespace zelk {

namespace {

[[noreturn]] void throwUnknownCapability(const QString& capability) {
  throw ArgumentError(QStringLiteral("Unknown canonical capability: ") + capability);
}

}  // namespace

RouteCapabilityGuard::RouteCapabilityGuard() : RouteCapabilityGuard(appRouteCapabilityRules()) {}

RouteCapabilityGuard::RouteCapabilityGuard(const std::vector<RouteCapabilityRule>& rules) {
  for (const RouteCapabilityRule& rule : rules) {
    if (m_rules.contains(rule.route)) {
      throw ArgumentError(QStringLiteral("Duplicate route rule for ") + rule.route);
    }
    if (!isCanonicalCapability(rule.capability)) throwUnknownCapability(rule.capability);
    m_rules.insert(rule.route, rule);
  }
  // A gated fallback could bounce between two switched-off routes.
  for (const RouteCapabilityRule& rule : rules) {
    // Needs its own pass because a fallback may be gated by a rule further down the list. A rule
    // that falls back to its own route is caught here too.
    if (m_rules.contains(rule.fallbackRoute)) {
      throw ArgumentError(QStringLiteral("Fallback route ") + rule.fallbackRoute + QStringLiteral(" for ") +
                          rule.route +
                          QStringLiteral(" points at a gated non-Core route; fallback must be a Core route"));
    }
  }
}

void RouteCapabilityGuard::allowCapability(const QString& capability) {
  if (!isCanonicalCapability(capability)) throwUnknownCapability(capability);
  m_allowed.insert(capability);
}

std::optional<QString> RouteCapabilityGuard::redirectFor(const QString& path) const {
  // Only the whole path matches: with the shipped rules "/render" is gated and "/render/1" is not.
  const auto rule = m_rules.constFind(path);
  if (rule == m_rules.constEnd() || m_allowed.contains(rule->capability)) return std::nullopt;
  return rule->fallbackRoute;
}

RouteCapabilityGuard buildAppRouteGuard() {
  RouteCapabilityGuard guard;
  // Rules may share a capability; allowing it twice changes nothing, since m_allowed is a set.
  for (const RouteCapabilityRule& rule : appRouteCapabilityRules()) guard.allowCapability(rule.capability);
  return guard;
}

}  // namespace zelk
