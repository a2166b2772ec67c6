/*
 * Checks the stored text of six enums by converting each listed value to text and back.
 * expectExactTexts does the exact part: it walks an enum's array of values next to a hand-written
 * table, so a renamed text, a reordered value or one left out of either side makes a test fail.
 * The last two tests feed texts that match no value and show two kinds of parser: four return a
 * fixed fallback value, while those for SceneAssetType and SceneContextPriority throw
 * FormatException.
 */
#include "core/errors.h"
#include "database/project/enums/asset_relation_type.h"
#include "database/project/enums/command_history_status.h"
#include "database/project/enums/reference_source.h"
#include "database/project/enums/reference_type.h"
#include "database/project/enums/scene_asset_type.h"
#include "database/project/enums/scene_context_priority.h"

#include <utility>
#include <vector>

namespace zelk {
namespace {

// Pairs of value and stored text. The order counts, because expectExactTexts compares position i
// here with position i of the enum's own array.
template <typename Enum>
using TextCases = std::vector<std::pair<Enum, const char*>>;

// Every value, in declaration order, is written as its text and read back from
// it; the cases list the stored texts as files hold them.
template <typename Enum, std::size_t N, typename Parse>
void expectExactTexts(const std::array<Enum, N>& all, const TextCases<Enum>& cases, Parse parse) {
  // Has to be fatal: the loop below uses one index for both containers, so a shorter `all` would
  // be read past its end. It also catches a value added to the enum's array without a stored text
  // here.
  ASSERT_EQ(all.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [value, text] = cases[i];
    EXPECT_EQ(all[i], value) << "declaration order at " << i;
    EXPECT_EQ(toText(value), QString::fromLatin1(text));
    EXPECT_EQ(parse(QString::fromLatin1(text)), value) << text;
  }
}

TEST(StoredEnumTexts, AssetRelationTypesUseSnakeCaseWireNames) {
  using T = AssetRelationType;
  // Single words read the same in code and in storage, but names of several words do not:
  // T::companionOf is stored as "companion_of", so the enumerator's spelling cannot serve as its
  // text.
  expectExactTexts(kAllAssetRelationTypes,
                   TextCases<T>{{T::uses, "uses"},
                                {T::wears, "wears"},
                                {T::owns, "owns"},
                                {T::companionOf, "companion_of"},
                                {T::pilots, "pilots"},
                                {T::carries, "carries"},
                                {T::equippedWith, "equipped_with"},
                                {T::appearsIn, "appears_in"},
                                {T::locatedIn, "located_in"},
                                {T::takesPlaceIn, "takes_place_in"},
                                {T::createdBy, "created_by"},
                                {T::memberOf, "member_of"},
                                {T::enemyOf, "enemy_of"},
                                {T::allyOf, "ally_of"},
                                {T::relatedTo, "related_to"}},
                   parseAssetRelationType);
}

TEST(StoredEnumTexts, NameTextsMatchTheValueNames) {
  using R = ReferenceType;
  // Names of several words keep their capitals here: R::fullBody is stored as "fullBody", unlike
  // the underscored relation texts above.
  expectExactTexts(kAllReferenceTypes,
                   TextCases<R>{{R::face, "face"},
                                {R::hair, "hair"},
                                {R::body, "body"},
                                {R::fullBody, "fullBody"},
                                {R::wardrobe, "wardrobe"},
                                {R::weapon, "weapon"},
                                {R::accessory, "accessory"},
                                {R::environment, "environment"},
                                {R::pose, "pose"},
                                {R::expression, "expression"},
                                {R::material, "material"},
                                {R::style, "style"},
                                {R::lighting, "lighting"},
                                {R::other, "other"}},
                   parseReferenceType);
  using S = ReferenceSource;
  expectExactTexts(kAllReferenceSources,
                   TextCases<S>{{S::imported, "imported"},
                                {S::generated, "generated"},
                                {S::captured, "captured"},
                                {S::linkedAsset, "linkedAsset"}},
                   parseReferenceSource);
  using C = CommandHistoryStatus;
  expectExactTexts(kAllCommandHistoryStatuses,
                   TextCases<C>{{C::applied, "applied"}, {C::undone, "undone"}, {C::abandoned, "abandoned"}},
                   parseCommandHistoryStatus);
  using A = SceneAssetType;
  expectExactTexts(kAllSceneAssetTypes,
                   TextCases<A>{{A::character, "character"},
                                {A::creature, "creature"},
                                {A::vehicle, "vehicle"},
                                {A::prop, "prop"},
                                {A::weapon, "weapon"},
                                {A::wardrobe, "wardrobe"},
                                {A::environment, "environment"}},
                   parseSceneAssetType);
  using P = SceneContextPriority;
  expectExactTexts(kAllSceneContextPriorities,
                   TextCases<P>{{P::critical, "critical"}, {P::high, "high"}, {P::normal, "normal"}, {P::optional, "optional"}},
                   parseSceneContextPriority);
}

// Texts that name no value: the lenient readers fall back, the strict ones fail.
TEST(StoredEnumTexts, UnknownTextsFallBackWhereTheReaderIsLenient) {
  // "equippedWith" is the enumerator's spelling and "equipped_with " has one trailing blank. Both
  // give relatedTo, so the reader neither accepts the code name nor trims the text or ignores
  // case.
  for (const char* text : {"equippedWith", "EQUIPPED_WITH", "equipped_with ", "", "sibling_of"}) {
    EXPECT_EQ(parseAssetRelationType(QString::fromLatin1(text)), AssetRelationType::relatedTo) << text;
  }
  for (const char* text : {"sketch", "full_body", "Face", ""}) {
    EXPECT_EQ(parseReferenceType(QString::fromLatin1(text)), ReferenceType::other) << text;
  }
  for (const char* text : {"linked_asset", "Generated", "downloaded", ""}) {
    EXPECT_EQ(parseReferenceSource(QString::fromLatin1(text)), ReferenceSource::imported) << text;
  }
  for (const char* text : {"redone", "Undone", "abandoned ", ""}) {
    EXPECT_EQ(parseCommandHistoryStatus(QString::fromLatin1(text)), CommandHistoryStatus::applied) << text;
  }
}

TEST(StoredEnumTexts, UnknownTextsFailWhereTheReaderIsStrict) {
  for (const char* text : {"Character", "character ", "armor", ""}) {
    EXPECT_THROW(parseSceneAssetType(QString::fromLatin1(text)), FormatException) << text;
  }
  // Each strict parser is tried with a capitalised form of a real text, such as "Normal" for
  // "normal", with a plausible word that is not in its list, and with the empty text.
  for (const char* text : {"Normal", "low", ""}) {
    EXPECT_THROW(parseSceneContextPriority(QString::fromLatin1(text)), FormatException) << text;
  }
  // EXPECT_THROW does not look at the message, so it is checked by hand: it must name the enum and
  // quote the rejected text. FAIL reports the case in which parsing returns normally.
  try {
    parseSceneAssetType(u"armor");
    FAIL() << "no exception";
  } catch (const FormatException& error) {
    EXPECT_EQ(error.message(), "Unknown SceneAssetType name: \"armor\"");
  }
}

}  // namespace
}  // namespace zelk
