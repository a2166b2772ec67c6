#pragma once
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

// The kinds of relation from a source asset to a target asset, in the order
// pickers list them. The wire name is what `asset_relations.relation_type`
// and the relation commands' payloads store.
enum class AssetRelationType {
  uses,
  wears,
  owns,
  companionOf,
  pilots,
  carries,
  equippedWith,
  appearsIn,
  locatedIn,
  takesPlaceIn,
  createdBy,
  memberOf,
  enemyOf,
  allyOf,
  relatedTo,
};

// Every value, in declaration order.
inline constexpr std::array<AssetRelationType, 15> kAllAssetRelationTypes = {
    AssetRelationType::uses,
    AssetRelationType::wears,
    AssetRelationType::owns,
    AssetRelationType::companionOf,
    AssetRelationType::pilots,
    AssetRelationType::carries,
    AssetRelationType::equippedWith,
    AssetRelationType::appearsIn,
    AssetRelationType::locatedIn,
    AssetRelationType::takesPlaceIn,
    AssetRelationType::createdBy,
    AssetRelationType::memberOf,
    AssetRelationType::enemyOf,
    AssetRelationType::allyOf,
    AssetRelationType::relatedTo,
};

QString toText(AssetRelationType value);

// The value whose text equals `text` exactly.
// Any other text, the camel-case names and the empty text included, reads
// as relatedTo.
AssetRelationType parseAssetRelationType(QStringView text);

}  // namespace zelk
