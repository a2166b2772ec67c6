#pragma once
// The kind of an entity that can be selected, opened in a workspace tab or
// remembered per workspace. Stored by its name, exactly as written here.
#include <QString>

#include <array>
#include <optional>

namespace zelk {

enum class AssetType {
  character,
  wardrobe,
  weapon,
  armor,
  accessory,
  creature,
  vehicle,
  prop,
  vfx,
  soundEffect,
  ambience,
  music,
  environment,
  story,
  scene,
  timeline,
  prompt,
  aiGeneration,
  reference,
  faction,
  species,
  technology,
  powerSystem,
};

// Every value in declaration order, the order in which code that visits
// every kind (global search, the asset browser) goes through them.
const std::array<AssetType, 23>& allAssetTypes();

// The stored name: "character", "soundEffect", ...
QString assetTypeName(AssetType type);
// "AssetType." followed by the name.
QString assetTypeText(AssetType type);
// Exact, case-sensitive match against the names; none for anything else.
std::optional<AssetType> assetTypeFromName(const QString& name);

}  // namespace zelk
