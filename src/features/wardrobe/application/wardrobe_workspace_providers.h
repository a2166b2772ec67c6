#pragma once
// The wardrobe workspace's two provider families, keyed by asset id. Each
// watches the project session; without one they give none or the empty
// bundle and touch no database.
#include "core/state/future_provider.h"
#include "features/wardrobe/domain/wardrobe_model.h"
#include "features/wardrobe/domain/wardrobe_workspace_data.h"

namespace zelk {

QCoro::Task<std::optional<WardrobeModel>> loadWardrobeWorkspace(Ref ref, QString assetId);
QCoro::Task<WardrobeWorkspaceData> loadWardrobeWorkspaceDetails(Ref ref, QString assetId);

inline const FutureProviderFamily<std::optional<WardrobeModel>, QString> wardrobeWorkspaceProvider{
    "wardrobeWorkspaceProvider", loadWardrobeWorkspace};
inline const FutureProviderFamily<WardrobeWorkspaceData, QString> wardrobeWorkspaceDetailsProvider{
    "wardrobeWorkspaceDetailsProvider", loadWardrobeWorkspaceDetails};

}  // namespace zelk
