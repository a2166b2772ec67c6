/*
 * Passes a portrait import on to the thumbnail importer of whatever session is open when the call
 * is made, through one adapter that holds no state and is shared by the whole process.
 */
#include "features/character/application/character_portrait_importer.h"

#include "core/errors.h"
#include "features/assets/application/asset_providers.h"

namespace zelk {

namespace {

class ThumbnailPortraitImporter final : public CharacterPortraitImporter {
 public:
  QCoro::Task<QString> importFromFile(ProviderContainer& providers, QString assetId, QString sourcePath) override {
    std::optional<AssetThumbnailImporter> found = assetThumbnailImporter(providers);
    if (!found) throw StateError(QStringLiteral("No active project session"));
    // Moved into a local of the coroutine so that the importer lives until the awaited import
    // ends; `providers` is not touched after this point.
    AssetThumbnailImporter importer = std::move(*found);
    found.reset();
    co_return co_await importer.importFromFile(std::move(assetId), std::move(sourcePath));
  }
};

}  // namespace

std::shared_ptr<CharacterPortraitImporter> thumbnailPortraitImporter() {
  static const std::shared_ptr<CharacterPortraitImporter> instance = std::make_shared<ThumbnailPortraitImporter>();
  return instance;
}

}  // namespace zelk
