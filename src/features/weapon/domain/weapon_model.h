#pragma once
// One `weapons` row as the workspaces read it, column for column.
#include <QString>

#include <optional>

namespace zelk {

struct WeaponModel {
  QString assetId;
  QString projectId;
  QString name;
  QString weaponType;
  QString description;
  QString primaryMaterial;
  QString secondaryMaterial;
  QString energyType;
  QString coreType;
  std::optional<double> lengthMm;
  std::optional<double> weightKg;
  QString notes;

  bool operator==(const WeaponModel&) const = default;
};

}  // namespace zelk
