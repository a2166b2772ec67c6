#pragma once
// One asset placed in a scene. The row's priority is checked on reading but
// not kept.
#include "database/project/enums/scene_asset_type.h"

#include <QString>

namespace zelk {

struct SceneAssetInstanceModel {
  QString id;
  QString assetId;
  SceneAssetType assetType = SceneAssetType::character;

  bool operator==(const SceneAssetInstanceModel&) const = default;
};

}  // namespace zelk
