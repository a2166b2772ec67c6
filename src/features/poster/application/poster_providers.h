#pragma once
// What poster screens watch: the store of the open project, each owner's
// document, and the image picker (a provider, so tests can answer it).
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/poster/application/asset_poster_store.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelk {

// Asks the user for one image file; none when cancelled.
using PosterImagePicker = std::function<QCoro::Task<std::optional<QString>>()>;

std::shared_ptr<AssetPosterStore> buildAssetPosterStore(Ref ref);
QCoro::Task<PosterDocument> loadPosterDocument(Ref ref, QString assetId);
PosterImagePicker buildPosterImagePicker(Ref ref);

// Where the session holds an edit of one of the owner's texts whose poster
// went while the disk refused it; the key of the text follows.
QString posterHeldEditPrefix(const QString& assetId);

// A new store (with no pending updates) for each session; none without one.
inline const Provider<std::shared_ptr<AssetPosterStore>> assetPosterStoreProvider{"assetPosterStoreProvider",
                                                                                  buildAssetPosterStore};
// The empty document when no project is open. The texts the session holds
// for the owner show in place of the stored ones.
inline const FutureProviderFamily<PosterDocument, QString> posterDocumentProvider{"posterDocumentProvider",
                                                                                  loadPosterDocument};
inline const Provider<PosterImagePicker> posterImagePickerProvider{"posterImagePickerProvider",
                                                                   buildPosterImagePicker};

}  // namespace zelk
