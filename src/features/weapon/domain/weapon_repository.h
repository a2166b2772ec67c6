#pragma once
#include "features/weapon/domain/weapon_model.h"
#include "features/weapon/domain/weapon_workspace_data.h"

#include <qcoro/qcorotask.h>

namespace zelk {

// A project's weapons; bound to one project when built.
class WeaponRepository {
 public:
  virtual ~WeaponRepository() = default;
  // In table order.
  virtual QCoro::Task<std::vector<WeaponModel>> getWeapons() = 0;
  virtual QCoro::Task<std::optional<WeaponModel>> getWeapon(QString assetId) = 0;
  // An id without rows gives empty lists and no energy.
  virtual QCoro::Task<WeaponWorkspaceData> getWorkspaceData(QString assetId) = 0;
};

}  // namespace zelk
