#pragma once
// The one entity the user is working on. Every caller in this program sets
// the workspace key to the id of the open project.
#include "core/domain/asset_type.h"

#include <QString>

#include <optional>

namespace zelk {

struct SelectionModel {
  QString entityId;
  AssetType type = AssetType::character;
  std::optional<QString> workspaceKey;

  bool operator==(const SelectionModel& other) const = default;
};

size_t qHash(const SelectionModel& model, size_t seed = 0);

}  // namespace zelk
