#pragma once
// The `supporting_asset_profiles` row of an asset, none without one or
// without a session. The specification editor invalidates it after a save.
#include "core/state/future_provider.h"
#include "database/project/tables/supporting_asset_profiles.h"

#include <optional>

namespace zelk {

QCoro::Task<std::optional<db::SupportingAssetProfile>> loadSupportingAssetProfile(Ref ref, QString assetId);

inline const FutureProviderFamily<std::optional<db::SupportingAssetProfile>, QString>
    supportingAssetProfileProvider{"supportingAssetProfileProvider", loadSupportingAssetProfile};

}  // namespace zelk
