/*
 * Builds the asset that the library searches from a database row and keeps its lower-cased copies
 * in step with the shown texts.
 */
#include "features/assets/domain/searchable_asset.h"

#include "database/project/tables/assets.h"

namespace zelk {

std::optional<SearchableAsset> SearchableAsset::fromRow(const db::Asset& row, QStringList tags) {
  const std::optional<AssetType> kind = assetTypeFromName(row.type());
  if (!kind) return std::nullopt;
  SearchableAsset asset;
  asset.id = row.id();
  asset.projectId = row.projectId();
  asset.name = row.name();
  asset.kind = *kind;
  asset.description = row.description();
  asset.favorite = row.favorite();
  asset.lastOpenedAt = row.lastOpenedAt();
  asset.thumbnailPath = row.thumbnailPath();
  asset.foldedName = asset.name.toLower();
  asset.foldedDescription = asset.description.toLower();
  asset.setTags(std::move(tags));
  return asset;
}

// The folded copies are made before `shown` is moved away; in the other order the loop could find
// the list already emptied.
void SearchableAsset::setTags(QStringList shown) {
  foldedTags.clear();
  foldedTags.reserve(shown.size());
  for (const QString& tag : shown) foldedTags << tag.toLower();
  tags = std::move(shown);
}

// The folded texts stay right because only the picture changes; passing none clears it.
SearchableAsset SearchableAsset::copyWith(std::optional<QString> newThumbnailPath) const {
  SearchableAsset copy = *this;
  copy.thumbnailPath = std::move(newThumbnailPath);
  return copy;
}

}  // namespace zelk
