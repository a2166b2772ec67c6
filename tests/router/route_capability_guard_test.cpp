/*
 * Checks the guard that sends locked routes to a fallback, together with the dependency map whose
 * ids it accepts. The first test pins the map, and the others build guards from no rules, from the
 * app's table or from small hand-made rule lists. redirectFor answers with the fallback while a
 * route's capability is not allowed, and with nothing otherwise. Bad rules are refused during
 * construction and a bad id by allowCapability, both as an ArgumentError whose exact text is
 * compared.
 */
#include "core/capabilities/reactivation_dependency_map.h"
#include "core/capabilities/route_capability_guard.h"
#include "core/errors.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Turns a throw into a string, so a test can compare the whole message in one EXPECT_EQ. An action
// that throws nothing yields the marker text, which then shows up in the failed comparison.
// Exceptions of other types pass through and fail the test.
QString argumentErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ArgumentError& error) {
    return error.message();
  }
  return QStringLiteral("<no ArgumentError>");
}

TEST(ReactivationDependencyMap, HoldsTheCanonicalIdsInRegistryOrder) {
  QStringList ids;
  for (const ReactivationEntry& entry : reactivationDependencyMap()) ids << entry.id;
  EXPECT_EQ(ids, (QStringList{"COMMUNITY_CHAT", "READER_PLATFORM", "PUBLIC_PUBLISHING", "AUTHOR_PAYMENT_AND_PAYOUT",
                              "CONNECTOR_MARKETPLACE", "DEVELOPER_PLATFORM", "MULTI_REGION", "MOBILE_FULL_EDITOR",
                              "MACOS_RELEASE", "DOZENS_OF_AI_AND_CLOUD_PROVIDERS", "RENDER_ENGINE", "ANIMATION_ENGINE",
                              "AUDIO_ENGINE", "VIRTUAL_PRODUCTION", "ENTERPRISE_STUDIO", "KNOWLEDGE_ENGINE",
                              "AGENT_RUNTIME", "STUDIO_COMMAND_CENTER", "CREATIVE_OS", "XR_STUDIO",
                              "METAVERSE_STUDIO"}));
  // Index 2 relies on the order checked just above: it is PUBLIC_PUBLISHING.
  const ReactivationEntry& publishing = reactivationDependencyMap().at(2);
  EXPECT_EQ(publishing.modules, (QStringList{"export", "cinematic_production"}));
  EXPECT_EQ(reactivationDefaultStateText(publishing.defaultState), "ReactivationDefaultState.off");
  EXPECT_EQ(reactivationDependencyMap().front().featureFlag, QString("zt12_spoiler_sharing"));
}

TEST(RouteCapabilityGuard, WithNothingAllowedGatesOnlyTheExactRoutes) {
  const RouteCapabilityGuard guard;
  EXPECT_EQ(guard.redirectFor("/render"), QString("/dashboard"));
  EXPECT_EQ(guard.redirectFor("/metaverse"), QString("/dashboard"));
  // Rules match the whole path, so neither a child of /render nor the same path with a trailing
  // slash is gated. The fallback /dashboard has to be open too, or a redirect would lead to
  // another redirect.
  for (const QString path : {"/render/scene", "/render/", "/dashboard", "/splash", "/"}) {
    EXPECT_EQ(guard.redirectFor(path), std::nullopt) << path.toStdString();
  }
}

TEST(RouteCapabilityGuard, AppGuardAllowsEveryShippedRoute) {
  const RouteCapabilityGuard guard = buildAppRouteGuard();
  for (const RouteCapabilityRule& rule : appRouteCapabilityRules()) {
    EXPECT_EQ(guard.redirectFor(rule.route), std::nullopt) << rule.route.toStdString();
  }
  // Pins the table size, so adding or removing a rule means changing this number as well.
  EXPECT_EQ(appRouteCapabilityRules().size(), 13u);
}

TEST(RouteCapabilityGuard, AllowingOneCapabilityOpensOnlyItsRoute) {
  RouteCapabilityGuard guard;
  guard.allowCapability("RENDER_ENGINE");
  guard.allowCapability("MACOS_RELEASE");  // canonical, though no rule uses it
  EXPECT_EQ(guard.redirectFor("/render"), std::nullopt);
  EXPECT_EQ(guard.redirectFor("/audio"), QString("/dashboard"));
}

TEST(RouteCapabilityGuard, RefusesWhatContradictsTheMap) {
  RouteCapabilityGuard guard;
  EXPECT_EQ(argumentErrorOf([&] { guard.allowCapability("RENDER"); }), "Unknown canonical capability: RENDER");

  std::vector<RouteCapabilityRule> duplicate = appRouteCapabilityRules();
  // The app's table already gates /render, so this extra rule collides on the route even though it
  // names another capability.
  duplicate.push_back({"/render", "AUDIO_ENGINE", "/dashboard"});
  // The braces matter: with parentheses the statement would declare a new variable named
  // duplicate, shadowing the list, and the rules would never reach the constructor.
  EXPECT_EQ(argumentErrorOf([&] { RouteCapabilityGuard{duplicate}; }), "Duplicate route rule for /render");

  // The duplicate is reported before the unknown capability of the same rule.
  std::vector<RouteCapabilityRule> both = {{"/a", "RENDER_ENGINE", "/dashboard"}, {"/a", "NOPE", "/dashboard"}};
  EXPECT_EQ(argumentErrorOf([&] { RouteCapabilityGuard{both}; }), "Duplicate route rule for /a");

  std::vector<RouteCapabilityRule> unknown = {{"/a", "NOPE", "/dashboard"}};
  EXPECT_EQ(argumentErrorOf([&] { RouteCapabilityGuard{unknown}; }), "Unknown canonical capability: NOPE");

  // Fallbacks are checked after every route is known, so a later rule counts.
  std::vector<RouteCapabilityRule> gatedFallback = {{"/audio", "AUDIO_ENGINE", "/render"},
                                                    {"/render", "RENDER_ENGINE", "/dashboard"}};
  EXPECT_EQ(argumentErrorOf([&] { RouteCapabilityGuard{gatedFallback}; }),
            "Fallback route /render for /audio points at a gated non-Core route; fallback must be a Core route");
}

}  // namespace
}  // namespace zelk
