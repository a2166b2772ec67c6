/*
 * Fixes the stored names of eight enums and how each parser treats a text that is not one of them.
 * expectStoredNames checks the exact round trip, then the shared list kNearMisses is run against
 * each parser. Three behaviours are told apart: parsers of closed sets throw FormatException, the
 * tryParse functions give no value, and the two category parsers return a catch-all value. A name
 * added to one of these enums must not equal an entry of kNearMisses, or the rejection checks for
 * that enum would fail.
 */
#include "core/errors.h"
#include "database/project/enums/bible_enums.h"
#include "database/project/enums/consistency_enums.h"
#include "database/project/enums/production_enums.h"
#include "database/project/enums/story_enums.h"
#include "database/project/enums/timeline_enums.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zelk {
namespace {

// Every value, in declaration order, is stored as exactly the expected name
// and that name parses back to the value.
template <typename E, std::size_t N, typename Parse>
void expectStoredNames(const std::array<E, N>& values, const QStringList& names, Parse parse) {
  // Stops before the loop if a name is missing, since `names` is indexed by the positions of
  // `values`.
  ASSERT_EQ(values.size(), static_cast<std::size_t>(names.size()));
  for (std::size_t i = 0; i < N; ++i) {
    const QString& name = names[static_cast<qsizetype>(i)];
    EXPECT_EQ(toText(values[i]), name);
    EXPECT_EQ(parse(name), values[i]) << name.toStdString();
  }
}

// Texts that differ from a name only in case, spacing or spelling.
const QStringList kNearMisses = {QString(), QStringLiteral(" "), QStringLiteral("Draft"), QStringLiteral("draft "),
                                 QStringLiteral("WHATIF"), QStringLiteral("what_if"), QStringLiteral("Dragon"),
                                 QStringLiteral("story_critical"), QStringLiteral("VFX"), QStringLiteral("restore_backup")};

TEST(StoredEnums, BibleEntryTypeAndCanonStatusAreClosed) {
  expectStoredNames(kBibleEntryTypes,
                    {"overview", "canonRule", "faction", "species", "location", "technology", "powerSystem",
                     "terminology", "historicalEvent", "lore", "era"},
                    parseBibleEntryType);
  expectStoredNames(kCanonStatuses, {"canon", "draft", "alternate", "deprecated", "whatIf"}, parseCanonStatus);
  // The qualified text is the enum's type name, a dot and the stored name. It needs its own check
  // because expectStoredNames covers only the short form.
  EXPECT_EQ(toQualifiedText(BibleEntryType::powerSystem), "BibleEntryType.powerSystem");
  EXPECT_EQ(toQualifiedText(CanonStatus::whatIf), "CanonStatus.whatIf");

  // The list is shared, so only some entries come close for a given enum: "Draft", "draft " and
  // "what_if" are near misses for canon statuses, while for bible entry types they are simply
  // unknown words.
  for (const QString& text : kNearMisses) {
    EXPECT_THROW(parseBibleEntryType(text), FormatException) << text.toStdString();
    EXPECT_THROW(parseCanonStatus(text), FormatException) << text.toStdString();
  }
  try {
    parseCanonStatus(u"WhatIf");
    FAIL() << "no exception";
  } catch (const FormatException& error) {
    EXPECT_EQ(error.message(), "Unknown CanonStatus name: \"WhatIf\"");
  }
}

TEST(StoredEnums, ConsistencyReviewStatusIsClosed) {
  expectStoredNames(kConsistencyReviewStatuses, {"notReviewed", "reviewRequired"}, parseConsistencyReviewStatus);
  EXPECT_EQ(toQualifiedText(ConsistencyReviewStatus::reviewRequired), "ConsistencyReviewStatus.reviewRequired");
  for (const QString& text : kNearMisses) EXPECT_THROW(parseConsistencyReviewStatus(text), FormatException);
  // No entry of kNearMisses resembles a review status, so the underscored form is tried here.
  EXPECT_THROW(parseConsistencyReviewStatus(u"review_required"), FormatException);
}

TEST(StoredEnums, OpenVocabulariesGiveNoValueForOtherTexts) {
  // The lambda unwraps the result so that it can be compared with a plain enum value. That
  // presumes the name is known, as the listed names must be.
  expectStoredNames(kSceneBeatTypes, {"action", "draft"}, [](const QString& t) { return *tryParseSceneBeatType(t); });
  expectStoredNames(kSceneDraftSnapshotKinds, {"manual", "restoreBackup"},
                    [](const QString& t) { return *tryParseSceneDraftSnapshotKind(t); });
  expectStoredNames(kTimelineTrackTypes,
                    {"character", "creature", "vehicle", "camera", "action", "dialogue", "prop", "vfx", "audio",
                     "environment", "continuity"},
                    [](const QString& t) { return *tryParseTimelineTrackType(t); });
  EXPECT_EQ(toQualifiedText(TimelineTrackType::vfx), "TimelineTrackType.vfx");
  EXPECT_EQ(toQualifiedText(SceneDraftSnapshotKind::restoreBackup), "SceneDraftSnapshotKind.restoreBackup");

  for (const QString& text : kNearMisses) {
    EXPECT_FALSE(tryParseSceneBeatType(text)) << text.toStdString();
    EXPECT_FALSE(tryParseSceneDraftSnapshotKind(text)) << text.toStdString();
    EXPECT_FALSE(tryParseTimelineTrackType(text)) << text.toStdString();
  }
  // The vocabularies do not mix: "dialogue" is a track type but not a beat type. "Action" differs
  // from a real track type only by its capital.
  EXPECT_FALSE(tryParseSceneBeatType(u"dialogue"));
  EXPECT_FALSE(tryParseTimelineTrackType(u"Action"));
}

TEST(StoredEnums, ProductionCategoriesFallBackToTheirCatchAll) {
  expectStoredNames(kCreatureCategories,
                    {"animal", "companion", "monster", "dragon", "spirit", "synthetic", "biological", "hybrid",
                     "unknown"},
                    parseCreatureCategory);
  expectStoredNames(kPropCategories,
                    {"handheld", "furniture", "technology", "container", "document", "decoration", "food", "tool",
                     "device", "interactive", "background", "storyCritical", "other"},
                    parsePropCategory);
  EXPECT_EQ(toQualifiedText(CreatureCategory::biological), "CreatureCategory.biological");
  EXPECT_EQ(toQualifiedText(PropCategory::storyCritical), "PropCategory.storyCritical");

  // "Dragon" gives unknown although "dragon" is a category, and "story_critical" gives other
  // although "storyCritical" is one: a near miss is not repaired, it ends in the catch-all.
  for (const QString& text : kNearMisses) {
    EXPECT_EQ(parseCreatureCategory(text), CreatureCategory::unknown) << text.toStdString();
    EXPECT_EQ(parsePropCategory(text), PropCategory::other) << text.toStdString();
  }
  // Each text is valid for the other enum only.
  EXPECT_EQ(parseCreatureCategory(u"storyCritical"), CreatureCategory::unknown);
  EXPECT_EQ(parsePropCategory(u"dragon"), PropCategory::other);
}

}  // namespace
}  // namespace zelk
