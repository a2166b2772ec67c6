#pragma once
// The asset row, its thumbnail and the favourite writer that asset screens
// (workspaces, the asset browser, the workspace header) watch. They answer
// for the open session only and are read again when a command is
// committed, undone or redone, so no view keeps a stale row.
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "database/project/tables/assets.h"
#include "features/assets/application/asset_thumbnail_importer.h"

#include <QString>

#include <functional>
#include <optional>

namespace zelk {

class ProviderContainer;

QCoro::Task<std::optional<db::Asset>> loadSupportingAsset(Ref ref, QString assetId);
QCoro::Task<std::optional<QString>> loadAssetThumbnail(Ref ref, QString assetId);

// Sets or clears an asset's favourite flag; does nothing without a session.
using AssetFavoriteWriter = std::function<QCoro::Task<void>(QString assetId, bool favorite)>;
AssetFavoriteWriter buildAssetFavoriteWriter(Ref ref);

// The `assets` row of an id, none without a session.
inline const FutureProviderFamily<std::optional<db::Asset>, QString> supportingAssetProvider{
    "supportingAssetProvider", loadSupportingAsset};
// The picture to show for an asset: its thumbnail file when the row names
// one that exists (re-rooted into the open package), none otherwise.
inline const FutureProviderFamily<std::optional<QString>, QString> assetThumbnailProvider{"assetThumbnailProvider",
                                                                                       loadAssetThumbnail};
inline const Provider<AssetFavoriteWriter> assetFavoriteWriterProvider{"assetFavoriteWriterProvider",
                                                                       buildAssetFavoriteWriter};

// The importer of the open session, stamped by `projectClockProvider`; none
// without a session.
std::optional<AssetThumbnailImporter> assetThumbnailImporter(ProviderContainer& providers);

}  // namespace zelk
