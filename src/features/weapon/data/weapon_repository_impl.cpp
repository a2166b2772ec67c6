/*
 * Reads weapon rows through the DAO and copies them into domain structs, so callers never hold
 * database rows. The bodies await nothing: each one runs its reads, maps the result and returns.
 * Only the list read uses the project id; the reads for one weapon pass the asset id alone.
 */
#include "features/weapon/data/weapon_repository_impl.h"

#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"

namespace zelk {

namespace {

// Values are matched to the struct by position. Many neighbours are all QString, so swapping two
// here, or reordering WeaponModel, still compiles and silently mixes up the fields.
WeaponModel modelOf(const db::Weapon& row) {
  return WeaponModel{row.assetId(),         row.projectId(),  row.name(),     row.weaponType(),
                     row.description(),     row.primaryMaterial(), row.secondaryMaterial(), row.energyType(),
                     row.coreType(),        row.lengthMm(),   row.weightKg(), row.notes()};
}

}  // namespace

QCoro::Task<std::vector<WeaponModel>> WeaponRepositoryImpl::getWeapons() {
  std::vector<WeaponModel> out;
  for (const db::Weapon& row : m_database->weaponDao().getWeapons(m_projectId)) out.push_back(modelOf(row));
  co_return out;
}

QCoro::Task<std::optional<WeaponModel>> WeaponRepositoryImpl::getWeapon(QString assetId) {
  const std::optional<db::Weapon> row = m_database->weaponDao().getWeapon(assetId);
  if (!row) co_return std::nullopt;
  co_return modelOf(*row);
}

QCoro::Task<WeaponWorkspaceData> WeaponRepositoryImpl::getWorkspaceData(QString assetId) {
  WeaponDao& dao = m_database->weaponDao();
  const auto components = dao.getComponents(assetId);
  const auto measurements = dao.getMeasurements(assetId);
  const auto colors = dao.getColors(assetId);
  const auto energy = dao.getEnergyProfile(assetId);
  const auto variants = dao.getVariants(assetId);
  const auto references = dao.getReferences(assetId);

  WeaponWorkspaceData data;
  // These braces also fill by position, in the order the structs declare their members.
  for (const auto& row : components) data.components.push_back({row.name()});
  for (const auto& row : measurements) data.measurements.push_back({row.label(), row.value(), row.unit()});
  for (const auto& row : colors) data.colors.push_back({row.name(), row.hexValue(), row.usage()});
  // Without a profile row energy stays nullopt, which differs from a profile whose texts are
  // blank.
  if (energy) data.energy = WeaponEnergyInfo{energy->activation(), energy->emissionColor()};
  for (const auto& row : variants) data.variants.push_back({row.name()});
  for (const auto& row : references) data.references.push_back({row.referenceType(), row.filePath()});
  co_return data;
}

}  // namespace zelk
