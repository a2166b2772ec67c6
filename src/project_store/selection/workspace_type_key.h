#pragma once
// A workspace key and a kind of entity: what the workspace shows (the
// workspace intent) and what the selection memory is keyed by.
#include "core/domain/asset_type.h"

#include <QString>

namespace zelk {

struct WorkspaceTypeKey {
  QString workspaceKey;
  AssetType type = AssetType::character;

  bool operator==(const WorkspaceTypeKey& other) const = default;
};

}  // namespace zelk
