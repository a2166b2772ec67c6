/*
 * Maps asset kinds to their stored names and back through one table in which a name's index is its
 * enumerator's value: soundEffect is 9 in both.
 */
#include "core/domain/asset_type.h"

namespace zelk {

namespace {

// Must follow the enum's order, since indexes are cast straight to AssetType; with a name too few
// it still compiles and ends in a null pointer.
constexpr std::array<const char*, 23> kNames = {
    "character", "wardrobe", "weapon",   "armor",        "accessory", "creature", "vehicle",    "prop",
    "vfx",       "soundEffect", "ambience", "music",      "environment", "story", "scene",      "timeline",
    "prompt",    "aiGeneration", "reference", "faction",  "species",   "technology", "powerSystem"};

}  // namespace

const std::array<AssetType, 23>& allAssetTypes() {
  static const std::array<AssetType, 23> all = [] {
    std::array<AssetType, 23> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<AssetType>(i);
    return values;
  }();
  return all;
}

QString assetTypeName(AssetType type) { return QString::fromLatin1(kNames[static_cast<std::size_t>(type)]); }

QString assetTypeText(AssetType type) { return QStringLiteral("AssetType.") + assetTypeName(type); }

std::optional<AssetType> assetTypeFromName(const QString& name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == QLatin1String(kNames[i])) return static_cast<AssetType>(i);
  }
  return std::nullopt;
}

}  // namespace zelk
