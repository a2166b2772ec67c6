#pragma once
// A project's weapons with their satellite rows, for the workspaces and
// inspectors, and the one write the poster sheet makes.
#include "core/time/date_time.h"
#include "database/project/tables/weapons.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class WeaponDao {
 public:
  // The core fields a poster edit may change; absent ones stay as stored.
  struct PosterFields {
    std::optional<QString> name{};
    std::optional<QString> weaponType{};
    std::optional<QString> description{};
    std::optional<double> lengthMm{};
    // Stores no length, whatever lengthMm holds.
    bool clearLength = false;
  };

  explicit WeaponDao(ProjectDatabase& database) : m_database(database) {}

  std::vector<db::Weapon> getWeapons(const QString& projectId);
  std::optional<db::Weapon> getWeapon(const QString& assetId);
  std::vector<db::WeaponVariant> getVariants(const QString& weaponId);
  // Lowest priority first.
  std::vector<db::WeaponReference> getReferences(const QString& weaponId);
  std::optional<db::WeaponEnergyProfile> getEnergyProfile(const QString& weaponId);
  // By sort order.
  std::vector<db::WeaponColor> getColors(const QString& weaponId);
  std::vector<db::WeaponMeasurement> getMeasurements(const QString& weaponId);
  std::vector<db::WeaponComponent> getComponents(const QString& weaponId);

  // In one transaction: the given fields of the weapon, then the asset's
  // name (when given) and its updated_at (always). An asset id without a
  // weapon row fails with StateError "Unknown weapon: <id>" and writes
  // nothing.
  void updatePosterFields(const QString& assetId, const PosterFields& fields, const DateTime& changedAt);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
