#pragma once
// The weapon workspace's two provider families, keyed by asset id. Each
// watches the project session; without one they give none or the empty
// bundle and touch no database.
#include "core/state/future_provider.h"
#include "features/weapon/domain/weapon_model.h"
#include "features/weapon/domain/weapon_workspace_data.h"

namespace zelk {

QCoro::Task<std::optional<WeaponModel>> loadWeaponWorkspace(Ref ref, QString assetId);
QCoro::Task<WeaponWorkspaceData> loadWeaponWorkspaceDetails(Ref ref, QString assetId);

inline const FutureProviderFamily<std::optional<WeaponModel>, QString> weaponWorkspaceProvider{
    "weaponWorkspaceProvider", loadWeaponWorkspace};
inline const FutureProviderFamily<WeaponWorkspaceData, QString> weaponWorkspaceDetailsProvider{
    "weaponWorkspaceDetailsProvider", loadWeaponWorkspaceDetails};

}  // namespace zelk
