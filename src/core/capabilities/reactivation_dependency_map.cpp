/*
 * Holds the built-in table of capabilities kept out of the product and answers whether an id
 * belongs to it. The table is built once, on the first call that needs it, and handed out by const
 * reference. The id lookup takes its hash set from that same table, so the two cannot drift apart.
 * RouteCapabilityGuard uses this lookup when it checks its rules and again when a capability is
 * allowed, and refuses an id that is not found.
 */
#include "core/capabilities/reactivation_dependency_map.h"

#include <QSet>

namespace zelk {

QString reactivationDefaultStateText(ReactivationDefaultState state) {
  switch (state) {
    case ReactivationDefaultState::deferred: return QStringLiteral("ReactivationDefaultState.deferred");
    case ReactivationDefaultState::off: return QStringLiteral("ReactivationDefaultState.off");
  }
  // Reached only for a value outside the two enumerators, such as one cast from an integer; the
  // result is then a null QString. With no default label, a compiler can still warn when a new
  // state lacks its case.
  return {};
}

namespace {

using S = ReactivationDefaultState;

// Entries are filled by position: id, title, category, feature flag, modules, evidence, default
// state. Swapping two of the plain strings would still compile, so keep this table in step with
// the member order of ReactivationEntry. std::nullopt means no feature flag and {} means no
// modules. PUBLIC_PUBLISHING is the one entry that starts as off; the others are deferred.
std::vector<ReactivationEntry> makeMap() {
  // Neighbouring literals are joined before the call, so an evidence text split over two lines
  // still arrives as one string.
  const auto s = [](const char* text) { return QString::fromUtf8(text); };
  return {
      {s("COMMUNITY_CHAT"), s("Community chat & moderation"), s("NETWORK"), s("zt12_spoiler_sharing"), {s("spoiler")},
       s("Moderation policy/tooling, abuse escalation, privacy tests, operational owner (145.17 registry: Community)"),
       S::deferred},
      {s("READER_PLATFORM"), s("Reader platform (hosted content)"), s("NETWORK"), std::nullopt, {s("multiverse")},
       s("Published artifact contract, access control, abuse handling, uptime/rollback evidence (145.17 registry: "
         "Reader platform)"),
       S::deferred},
      {s("PUBLIC_PUBLISHING"), s("Public publishing pipeline"), s("NETWORK"), std::nullopt,
       {s("export"), s("cinematic_production")},
       s("Versioned snapshot, preview, rollback, metadata, rights, and end-to-end service tests (145.17 registry: "
         "Publishing pipeline)"),
       S::off},
      {s("AUTHOR_PAYMENT_AND_PAYOUT"), s("Author payment & payout"), s("NETWORK"), std::nullopt, {s("creator")},
       s("Sandbox payment, webhook idempotency, refund/chargeback, ledger, payout and compliance evidence (145.17 "
         "registry: Payment/payout)"),
       S::deferred},
      {s("CONNECTOR_MARKETPLACE"), s("Connector marketplace"), s("NETWORK"), std::nullopt, {s("marketplace")},
       s("Signed package, permission review, provenance, uninstall/rollback, privacy-safe analytics (145.17 "
         "registry: Marketplace)"),
       S::deferred},
      {s("DEVELOPER_PLATFORM"), s("Developer platform (SDK & support surface)"), s("NETWORK"), std::nullopt,
       {s("workflow")},
       s("Stable public contract, compatibility policy, security review, sample integration (145.17 registry: "
         "Developer platform)"),
       S::deferred},
      {s("MULTI_REGION"), s("Multi-region deployment & data residency"), s("NETWORK/OPS"), std::nullopt, {},
       s("Region matrix, localization, observability, incident/recovery drills (145.17 registry: Regional scale)"),
       S::deferred},
      {s("MOBILE_FULL_EDITOR"), s("Mobile full editor"), s("PLATFORM"), std::nullopt, {},
       s("Android/iOS persistence, permissions, interruption/restart, responsive integration (145.17 registry: "
         "Mobile full editor)"),
       S::deferred},
      {s("MACOS_RELEASE"), s("macOS release"), s("PLATFORM"), std::nullopt, {},
       s("Developer ID, notarization, packaging, native storage and QA evidence (145.17 registry: macOS release)"),
       S::deferred},
      {s("DOZENS_OF_AI_AND_CLOUD_PROVIDERS"), s("Dozens of AI/cloud providers"), s("NETWORK"), std::nullopt, {},
       s("One-by-one provider contract and sandbox evidence (145.17 registry: Dozens of AI/cloud providers)"),
       S::deferred},
      {s("RENDER_ENGINE"), s("Render engine"), s("ENGINE"), std::nullopt, {s("render")},
       s("Renderer pipeline evidence + user validation (145.17 registry: Render engine)"), S::deferred},
      {s("ANIMATION_ENGINE"), s("Animation engine"), s("ENGINE"), std::nullopt, {s("animation")},
       s("Animation pipeline evidence + user validation (145.17 registry: Animation engine)"), S::deferred},
      {s("AUDIO_ENGINE"), s("Audio engine"), s("ENGINE"), std::nullopt, {s("audio")},
       s("Audio pipeline evidence + user validation (145.17 registry: Audio engine)"), S::deferred},
      {s("VIRTUAL_PRODUCTION"), s("Virtual production"), s("ENGINE"), std::nullopt, {s("virtual-production")},
       s("Virtual production workflow evidence (145.17 registry: Virtual production)"), S::deferred},
      {s("ENTERPRISE_STUDIO"), s("Enterprise studio"), s("ENGINE"), std::nullopt, {s("enterprise-studio")},
       s("Enterprise workflow evidence (145.17 registry: Enterprise studio)"), S::deferred},
      {s("KNOWLEDGE_ENGINE"), s("Knowledge engine"), s("ENGINE"), std::nullopt, {s("knowledge")},
       s("Knowledge pipeline evidence + user validation (145.17 registry: Knowledge engine)"), S::deferred},
      {s("AGENT_RUNTIME"), s("Agent runtime"), s("ENGINE"), std::nullopt, {s("agents")},
       s("Agent safety + execution evidence (145.17 registry: Agent runtime)"), S::deferred},
      {s("STUDIO_COMMAND_CENTER"), s("Studio command center"), s("ENGINE"), std::nullopt,
       {s("studio-command-center")},
       s("Governance/task workflow evidence (145.17 registry: Studio command center)"), S::deferred},
      {s("CREATIVE_OS"), s("Creative OS"), s("ENGINE"), std::nullopt, {s("creative-os")},
       s("Creative OS integration evidence (145.17 registry: Creative OS)"), S::deferred},
      {s("XR_STUDIO"), s("XR Studio"), s("ENGINE"), std::nullopt, {s("xr-studio")},
       s("XR pipeline evidence + device validation (145.17 registry: XR Studio)"), S::deferred},
      {s("METAVERSE_STUDIO"), s("Metaverse Studio"), s("ENGINE"), std::nullopt, {s("metaverse")},
       s("Metaverse pipeline evidence + user validation (145.17 registry: Metaverse Studio)"), S::deferred},
  };
}

}  // namespace

const std::vector<ReactivationEntry>& reactivationDependencyMap() {
  // A function-local static is initialised on first use and in a thread-safe way, so code that
  // runs during static initialisation elsewhere can call this too. Callers may keep the reference,
  // since the vector lives until the program's statics are destroyed.
  static const std::vector<ReactivationEntry> map = makeMap();
  return map;
}

// Matches the whole id, case included: "RENDER_ENGINE" is canonical, while "render_engine" and the
// title "Render engine" are not.
bool isCanonicalCapability(const QString& id) {
  // Filled from the map on the first call, which builds the map too if nothing has read it yet. A
  // new map entry therefore becomes canonical without a second list to edit.
  static const QSet<QString> ids = [] {
    QSet<QString> result;
    for (const ReactivationEntry& entry : reactivationDependencyMap()) result.insert(entry.id);
    return result;
  }();
  return ids.contains(id);
}

}  // namespace zelk
