#pragma once
// The asset library's layouts; the stored form is the name.
#include <QString>

#include <array>
#include <optional>

namespace zelk {

enum class AssetViewMode { grid, list, compact };

inline constexpr std::array<AssetViewMode, 3> kAssetViewModes{AssetViewMode::grid, AssetViewMode::list,
                                                              AssetViewMode::compact};

QString assetViewModeName(AssetViewMode mode);
// Exact, case included; none for anything else.
std::optional<AssetViewMode> assetViewModeFromName(const QString& name);

}  // namespace zelk
