#pragma once
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

// The kind of asset an instance places in a scene; stored in
// `scene_asset_instances.asset_type` by its name.
enum class SceneAssetType {
  character,
  creature,
  vehicle,
  prop,
  weapon,
  wardrobe,
  environment,
};

// Every value, in declaration order.
inline constexpr std::array<SceneAssetType, 7> kAllSceneAssetTypes = {
    SceneAssetType::character,
    SceneAssetType::creature,
    SceneAssetType::vehicle,
    SceneAssetType::prop,
    SceneAssetType::weapon,
    SceneAssetType::wardrobe,
    SceneAssetType::environment,
};

QString toText(SceneAssetType value);

// The value whose text equals `text` exactly.
// A text that names no value fails with a FormatException: the read of a
// scene's instances fails rather than skipping the row.
SceneAssetType parseSceneAssetType(QStringView text);

}  // namespace zelk
