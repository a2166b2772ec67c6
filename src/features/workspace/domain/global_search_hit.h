#pragma once
#include "core/domain/asset_type.h"

#include <QString>

#include <optional>

namespace zelk {

// One name found by the project search.
struct GlobalSearchHit {
  // The asset's id; a faction's asset id.
  QString id;
  // As stored.
  QString name;
  // The asset type's name ("powerSystem"), or "faction" for a faction.
  QString kind;
  // 100 for the whole name, 80 for its start, 60 anywhere in it.
  double score = 0;
  // None for a faction.
  std::optional<AssetType> assetType;

  friend bool operator==(const GlobalSearchHit&, const GlobalSearchHit&) = default;
};

}  // namespace zelk
