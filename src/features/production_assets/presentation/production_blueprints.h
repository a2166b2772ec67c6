#pragma once
// The design sheets of creatures, environments, armour, accessories and
// story items: constant blueprints drawn by BlueprintPoster over the asset's
// poster document. Nothing on them is stored outside that document.
#include "features/poster/presentation/poster_blueprint.h"

namespace zelk {

const PosterBlueprint& creatureBlueprint();
const PosterBlueprint& environmentBlueprint();
const PosterBlueprint& armorBlueprint();
const PosterBlueprint& accessoryBlueprint();
const PosterBlueprint& propBlueprint();

// The sheet of a supporting asset by its stored type ("armor", "accessory",
// "prop"); null for a type without one (a vehicle, a hair variation).
const PosterBlueprint* supportingAssetBlueprint(const QString& type);

}  // namespace zelk
