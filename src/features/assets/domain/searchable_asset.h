#pragma once
// An asset as the asset library searches and shows it. The lower-cased
// copies are made once, when the list is loaded, so that a keystroke only
// compares.
#include "core/domain/asset_type.h"
#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelk {

namespace db {
class Asset;
}

struct SearchableAsset {
  QString id;
  QString projectId;
  QString name;
  AssetType kind = AssetType::character;
  QString description;
  // As stored, for showing.
  QStringList tags;
  bool favorite = false;
  std::optional<DateTime> lastOpenedAt;
  std::optional<QString> thumbnailPath;

  QString foldedName;
  QString foldedDescription;
  QStringList foldedTags;

  // None when the row's type names no kind ("hair_variant" is one).
  static std::optional<SearchableAsset> fromRow(const db::Asset& row, QStringList tags = {});

  // Sets the tags and their lower-cased copies.
  void setTags(QStringList shown);

  SearchableAsset copyWith(std::optional<QString> newThumbnailPath) const;
};

// Shared so that filtering and paging copy pointers, not rows.
using SearchableAssetRef = std::shared_ptr<const SearchableAsset>;
using SearchableAssetList = std::vector<SearchableAssetRef>;

}  // namespace zelk
