// The engine modules' sample models: their two construction rules, the
// registries' replacement by id, version order and the manifest's JSON.
#include "core/animation/keyframe_track.h"
#include "core/errors.h"
#include "core/knowledge/knowledge_graph.h"
#include "core/metaverse/world_registry.h"
#include "core/publishing/demo_publishing.h"
#include "core/virtual_production/shot_list.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Checks the rules that the engine modules' value types enforce, mostly against their demo
// samples. refusal() runs a construction and turns the result into text: the message of an
// ArgumentError, or "<accepted>" if nothing was thrown. That lets a test compare both outcomes in
// the same way, while an exception of another type escapes and fails the test.
template <class F>
QString refusal(F make) {
  try {
    make();
  } catch (const ArgumentError& error) {
    return error.message();
  }
  return QStringLiteral("<accepted>");
}

TEST(EngineModels, ShotListTotalsItsDurations) {
  virtual_production::ShotList empty;
  EXPECT_EQ(empty.totalDuration(), 0.0);
  EXPECT_TRUE(empty.shots().empty());
  const auto& sample = virtual_production::DemoVirtualProduction::shotList();
  EXPECT_EQ(sample.shots().size(), 3u);
  EXPECT_EQ(sample.totalDuration(), 20.0);
}

TEST(EngineModels, KeyframesMayRepeatATimeButNeverGoBack) {
  using animation::KeyframeTrack;
  // The times run 0, 2, 1, so the third keyframe lies before the second.
  EXPECT_EQ(refusal([] { KeyframeTrack(QStringLiteral("x"), {{0.0, 0.0}, {2.0, 1.0}, {1.0, 2.0}}); }),
            QStringLiteral("keyframes must be sorted by time"));
  // Two keyframes at time 1 are accepted, so the order check must reject only a smaller time, not
  // an equal one.
  EXPECT_EQ(refusal([] { KeyframeTrack(QStringLiteral("x"), {{1.0, 0.0}, {1.0, 5.0}}); }),
            QStringLiteral("<accepted>"));
}

TEST(EngineModels, ManifestRefusesABlankChangelogAndWritesItsKeysInOrder) {
  using namespace publishing;
  // The text holds only spaces and a tab, so a plain test for an empty string would let it
  // through.
  EXPECT_EQ(refusal([] { PublishManifest(SemVer{1, 0, 0}, QStringLiteral(" \t "), QStringLiteral("c"), {}); }),
            QStringLiteral("changelog must not be empty"));
  // Comparing the whole text also fixes the key order. It is not alphabetical, so a container that
  // sorts its keys, as QJsonObject does, would break this.
  EXPECT_EQ(toCompactJson(DemoPublishing::manifest().toJson()),
            R"({"version":"1.2.0","changelog":"Plugin system, rendering, animation, audio engines",)"
            R"("checksum":"demo-checksum","artifacts":{"web":"web.zip","desktop":"windows.zip"}})");
}

TEST(EngineModels, VersionsOrderNumerically) {
  using publishing::SemVer;
  EXPECT_EQ(SemVer({1, 2, 0}).toString(), QStringLiteral("1.2.0"));
  // Compared as text, "1.10.0" would come before "1.2.0". The extra parentheses keep the macro
  // from splitting its arguments at the commas inside the braces.
  EXPECT_LT((SemVer{1, 2, 0}), (SemVer{1, 10, 0}));
  EXPECT_LT((SemVer{1, 10, 9}), (SemVer{2, 0, 0}));
  EXPECT_LT((SemVer{1, 2, 3}), (SemVer{1, 2, 10}));
}

TEST(EngineModels, RegisteringAnIdAgainReplacesTheItemInPlace) {
  metaverse::WorldRegistry registry = metaverse::DemoMetaverse::registry();
  ASSERT_EQ(registry.zoneCount(), 2);
  // The id "z1" is already registered, so the count stays 2 and the new name appears at the front,
  // where the old zone stood.
  registry.registerZone({QStringLiteral("z1"), QStringLiteral("Thawed Pole"), 3.0});
  EXPECT_EQ(registry.zoneCount(), 2);
  EXPECT_EQ(registry.zones().front().name, QStringLiteral("Thawed Pole"));
  EXPECT_EQ(metaverse::DemoMetaverse::registry().zones().front().name, QStringLiteral("Frozen Pole"))
      << "the sample is a value of its own";

  knowledge::KnowledgeGraph graph = knowledge::DemoKnowledge::graph();
  graph.addEntity({QStringLiteral("mira"), knowledge::EntityType::character, QStringLiteral("Mira Vale"), {}});
  EXPECT_EQ(graph.entityCount(), 3);
  // The replaced entity is still at index 1, so it was neither moved to the end nor added a second
  // time.
  EXPECT_EQ(graph.entities()[1].displayName, QStringLiteral("Mira Vale"));
}

}  // namespace
}  // namespace zelk
