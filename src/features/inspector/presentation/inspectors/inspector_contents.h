#pragma once
// What each inspector hands the shared body, from what its providers gave.
// A pointer argument is null when that provider has no value (loading,
// failed or missing).
#include "core/domain/asset_type.h"
#include "features/inspector/domain/inspector_data.h"
#include "features/inspector/presentation/reference_inspector_panel.h"

namespace zelk {

namespace db {
class Asset;
}  // namespace db

// `loading` adds "Status" = "Loading" while there is no row.
ReferenceInspectorContent assetRowInspectorContent(const db::Asset* row, AssetType type, bool loading);
ReferenceInspectorContent itemInspectorContent(const db::Asset* row);
ReferenceInspectorContent wardrobeInspectorContent(const WardrobeInspectorData* data);

// The weapon inspector's six property rows; "—" for each without a value.
std::vector<InspectorProperty> weaponInspectorProperties(const WeaponInspectorData* data);

}  // namespace zelk
