/*
 * Maps layouts to their stored names and back; the way back compares against assetViewModeName for
 * each entry of kAssetViewModes, so both directions share one set of spellings.
 */
#include "features/assets/domain/asset_view_mode.h"

namespace zelk {

QString assetViewModeName(AssetViewMode mode) {
  switch (mode) {
    case AssetViewMode::grid:
      return QStringLiteral("grid");
    case AssetViewMode::list:
      return QStringLiteral("list");
    case AssetViewMode::compact:
      return QStringLiteral("compact");
  }
  return QStringLiteral("grid");
}

std::optional<AssetViewMode> assetViewModeFromName(const QString& name) {
  for (AssetViewMode mode : kAssetViewModes) {
    if (assetViewModeName(mode) == name) return mode;
  }
  return std::nullopt;
}

}  // namespace zelk
