#pragma once
#include "core/domain/asset_type.h"

#include <QString>

namespace zelk {

// The kind as users read it: "Item" for props, otherwise the name in words
// ("Power System").
QString workspaceTypeLabel(AssetType type);

}  // namespace zelk
