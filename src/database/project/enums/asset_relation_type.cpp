#include "database/project/enums/asset_relation_type.h"

#include "database/project/enums/enum_text_table.h"

namespace zelk {

namespace {

constexpr std::array<EnumText<AssetRelationType>, 15> kTexts = {{
    {AssetRelationType::uses, "uses"},
    {AssetRelationType::wears, "wears"},
    {AssetRelationType::owns, "owns"},
    {AssetRelationType::companionOf, "companion_of"},
    {AssetRelationType::pilots, "pilots"},
    {AssetRelationType::carries, "carries"},
    {AssetRelationType::equippedWith, "equipped_with"},
    {AssetRelationType::appearsIn, "appears_in"},
    {AssetRelationType::locatedIn, "located_in"},
    {AssetRelationType::takesPlaceIn, "takes_place_in"},
    {AssetRelationType::createdBy, "created_by"},
    {AssetRelationType::memberOf, "member_of"},
    {AssetRelationType::enemyOf, "enemy_of"},
    {AssetRelationType::allyOf, "ally_of"},
    {AssetRelationType::relatedTo, "related_to"},
}};

}  // namespace

QString toText(AssetRelationType value) { return enumToText(kTexts, value); }

AssetRelationType parseAssetRelationType(QStringView text) {
  return enumFromText(kTexts, text).value_or(AssetRelationType::relatedTo);
}

}  // namespace zelk
