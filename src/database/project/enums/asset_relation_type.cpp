/*
 * Maps relation types to and from their stored wire names through one table, with relatedTo as the
 * fallback for unknown text.
 */
#include "database/project/enums/asset_relation_type.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {

namespace {

// Listed in declaration order. Multi-word texts use underscores, unlike the enumerators:
// companionOf, at position 3, is stored as companion_of.
constexpr stored_enum::Names<AssetRelationType, kAllAssetRelationTypes.size()> kAssetRelationTypeTexts{
    QLatin1String("AssetRelationType"),
    {QLatin1String("uses"), QLatin1String("wears"), QLatin1String("owns"), QLatin1String("companion_of"),
     QLatin1String("pilots"), QLatin1String("carries"), QLatin1String("equipped_with"), QLatin1String("appears_in"),
     QLatin1String("located_in"), QLatin1String("takes_place_in"), QLatin1String("created_by"),
     QLatin1String("member_of"), QLatin1String("enemy_of"), QLatin1String("ally_of"), QLatin1String("related_to")}};

}  // namespace

QString toText(AssetRelationType value) { return kAssetRelationTypeTexts.nameOf(value); }

// An unknown text is not kept in the result: "companionOf" parses to relatedTo, and toText then
// gives "related_to".
AssetRelationType parseAssetRelationType(QStringView text) {
  return kAssetRelationTypeTexts.parseOr(text, AssetRelationType::relatedTo);
}

}  // namespace zelk
