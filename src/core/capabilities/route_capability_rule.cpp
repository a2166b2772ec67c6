/*
 * Supplies the fixed table of gated routes that the default RouteCapabilityGuard is built from and
 * whose capabilities buildAppRouteGuard allows.
 */
#include "core/capabilities/route_capability_rule.h"

namespace zelk {

const std::vector<RouteCapabilityRule>& appRouteCapabilityRules() {
  // Built on the first call and then shared by every caller. The guard's constructor throws
  // ArgumentError if a route appears twice here or a capability id is missing from the
  // reactivation map, so a new row must satisfy both.
  static const std::vector<RouteCapabilityRule> rules = [] {
    // The fallback of every row; "/dashboard" must not become a gated route itself, or the guard's
    // constructor would refuse the table.
    const QString dashboard = QStringLiteral("/dashboard");
    return std::vector<RouteCapabilityRule>{
        {QStringLiteral("/publishing"), QStringLiteral("PUBLIC_PUBLISHING"), dashboard},
        {QStringLiteral("/plugins"), QStringLiteral("CONNECTOR_MARKETPLACE"), dashboard},
        {QStringLiteral("/render"), QStringLiteral("RENDER_ENGINE"), dashboard},
        {QStringLiteral("/animation"), QStringLiteral("ANIMATION_ENGINE"), dashboard},
        {QStringLiteral("/audio"), QStringLiteral("AUDIO_ENGINE"), dashboard},
        {QStringLiteral("/virtual-production"), QStringLiteral("VIRTUAL_PRODUCTION"), dashboard},
        {QStringLiteral("/enterprise-studio"), QStringLiteral("ENTERPRISE_STUDIO"), dashboard},
        {QStringLiteral("/knowledge"), QStringLiteral("KNOWLEDGE_ENGINE"), dashboard},
        {QStringLiteral("/agents"), QStringLiteral("AGENT_RUNTIME"), dashboard},
        {QStringLiteral("/studio-command-center"), QStringLiteral("STUDIO_COMMAND_CENTER"), dashboard},
        {QStringLiteral("/creative-os"), QStringLiteral("CREATIVE_OS"), dashboard},
        {QStringLiteral("/xr-studio"), QStringLiteral("XR_STUDIO"), dashboard},
        {QStringLiteral("/metaverse"), QStringLiteral("METAVERSE_STUDIO"), dashboard},
    };
  }();
  return rules;
}

}  // namespace zelk
