#pragma once
// The explorer's way in from the shells: show the board of a kind and keep
// only a selection of that kind in the open project.
#include "core/domain/asset_type.h"

namespace zelk {

class ProviderContainer;

void focusExplorerAsset(ProviderContainer& providers, AssetType type);

}  // namespace zelk
