/*
 * Reads weapons with their satellite rows and applies a poster edit to a weapon and its asset
 * together. Each reader is a single select, filtered by project, asset or weapon id. The write
 * runs as one transaction over two tables: the weapon row must be found first, and only then is
 * the asset renamed and stamped with the time of the change.
 */
#include "database/project/daos/weapon_dao.h"

#include "core/errors.h"
#include "database/project/daos/dao_statements.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"

namespace zelk {

using db::WeaponColorsTable;
using db::WeaponComponentsTable;
using db::WeaponEnergyProfilesTable;
using db::WeaponMeasurementsTable;
using db::WeaponReferencesTable;
using db::WeaponsTable;
using db::WeaponVariantsTable;

std::vector<db::Weapon> WeaponDao::getWeapons(const QString& projectId) {
  return m_database.weapons().select({.where = WeaponsTable::projectId.equals(projectId)});
}

std::optional<db::Weapon> WeaponDao::getWeapon(const QString& assetId) {
  return m_database.weapons().selectOne({.where = WeaponsTable::assetId.equals(assetId)});
}

// No order is requested here, unlike for references, colors, measurements and components, so
// callers can't rely on one.
std::vector<db::WeaponVariant> WeaponDao::getVariants(const QString& weaponId) {
  return m_database.weaponVariants().select({.where = WeaponVariantsTable::weaponId.equals(weaponId)});
}

std::vector<db::WeaponReference> WeaponDao::getReferences(const QString& weaponId) {
  return m_database.weaponReferences().select(
      {.where = WeaponReferencesTable::weaponId.equals(weaponId), .orderBy = {WeaponReferencesTable::priority.asc()}});
}

std::optional<db::WeaponEnergyProfile> WeaponDao::getEnergyProfile(const QString& weaponId) {
  return m_database.weaponEnergyProfiles().selectOne({.where = WeaponEnergyProfilesTable::weaponId.equals(weaponId)});
}

std::vector<db::WeaponColor> WeaponDao::getColors(const QString& weaponId) {
  return m_database.weaponColors().select(
      {.where = WeaponColorsTable::weaponId.equals(weaponId), .orderBy = {WeaponColorsTable::sortOrder.asc()}});
}

std::vector<db::WeaponMeasurement> WeaponDao::getMeasurements(const QString& weaponId) {
  return m_database.weaponMeasurements().select({
      .where = WeaponMeasurementsTable::weaponId.equals(weaponId),
      .orderBy = {WeaponMeasurementsTable::sortOrder.asc()},
  });
}

std::vector<db::WeaponComponent> WeaponDao::getComponents(const QString& weaponId) {
  return m_database.weaponComponents().select(
      {.where = WeaponComponentsTable::weaponId.equals(weaponId), .orderBy = {WeaponComponentsTable::sortOrder.asc()}});
}

void WeaponDao::updatePosterFields(const QString& assetId, const PosterFields& fields, const DateTime& changedAt) {
  m_database.transaction([&] {
    db::WeaponsCompanion changes{
        .name = presentIf(fields.name),
        .weaponType = presentIf(fields.weaponType),
        .description = presentIf(fields.description),
    };
    // Clearing is tested first and so wins over a given length: clearLength with lengthMm 900
    // stores no length. The empty optional is a value to write, which also makes the changes
    // differ from an empty companion. With neither set, the field stays out of the update and the
    // stored length is kept.
    if (fields.clearLength) {
      changes.lengthMm = std::optional<double>();
    } else if (fields.lengthMm) {
      changes.lengthMm = fields.lengthMm;
    }
    // Shared by the existence query and the update, so both look for the same row.
    const sql::Expr weapon = WeaponsTable::assetId.equals(assetId);
    // An edit that sets no field runs no update, so the row's existence is
    // asked directly; it still marks the asset as updated.
    const bool found = changes == db::WeaponsCompanion{} ? m_database.weapons().selectOne({.where = weapon}).has_value()
                                                         : m_database.update(changes, weapon) > 0;
    // Throwing inside the transaction, before the asset is touched, keeps an asset that has no
    // weapon row from being renamed or stamped.
    if (!found) throw StateError(QStringLiteral("Unknown weapon: ") + assetId);
    // Only the name is mirrored on the asset. Without a new name this writes just the time, so a
    // change of length alone still marks the asset as updated.
    m_database.update(db::AssetsCompanion{.name = presentIf(fields.name), .updatedAt = changedAt},
                      db::AssetsTable::id.equals(assetId));
  });
}

}  // namespace zelk
