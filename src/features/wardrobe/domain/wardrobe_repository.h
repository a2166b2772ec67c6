#pragma once
#include "features/wardrobe/domain/wardrobe_model.h"
#include "features/wardrobe/domain/wardrobe_workspace_data.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace zelk {

// A project's wardrobe items; bound to one project when built.
class WardrobeRepository {
 public:
  virtual ~WardrobeRepository() = default;
  // In table order.
  virtual QCoro::Task<std::vector<WardrobeModel>> getWardrobes() = 0;
  virtual QCoro::Task<std::optional<WardrobeModel>> getWardrobe(QString assetId) = 0;
  virtual QCoro::Task<WardrobeWorkspaceData> getWorkspaceData(QString assetId) = 0;
};

}  // namespace zelk
