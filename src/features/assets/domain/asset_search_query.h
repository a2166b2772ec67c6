#pragma once
// The asset library's one-line query: free words plus `type:`, `tag:` and
// `favorite:` terms, and the rule by which an asset passes it together with
// the kind filter and the favourites chip.
#include "features/assets/domain/searchable_asset.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelk {

struct AssetSearchQuery {
  // The free words as typed, joined by one blank.
  QString text;
  // In the order first named, without repeats.
  std::vector<AssetType> types;
  // Lower-cased, in the order first named, without repeats.
  QStringList tags;
  bool favoritesOnly = false;

  bool operator==(const AssetSearchQuery&) const = default;
};

class SearchQueryParser {
 public:
  // Never fails: any text gives a query.
  static AssetSearchQuery parse(const QString& query);
  // The kind whose name equals `value` ignoring case; no prefix matching.
  static std::optional<AssetType> kindNamed(const QString& value);
};

bool assetPasses(const SearchableAsset& asset, const AssetSearchQuery& query, std::optional<AssetType> kindFilter,
                 bool favoritesChip);

// The assets that pass, in source order.
SearchableAssetList filterAssets(const SearchableAssetList& source, const QString& searchText,
                                 std::optional<AssetType> kindFilter, bool favoritesChip);

}  // namespace zelk
