/*
 * Describes the weapon kind (its assets folder and the subfolders below it) and hands it to
 * createProductionAsset with a callback that inserts the weapon's own rows under the id it
 * receives.
 */
#include "features/weapon/application/create_weapon_service.h"

#include "core/crypto/crypto.h"
#include "database/project/project_database.h"
#include "database/project/tables/weapons.h"
#include "features/production_assets/application/production_asset_creation.h"

namespace zelk {

QString CreateWeaponService::assetsFolder() { return QStringLiteral("weapons"); }

QString CreateWeaponService::create(const QString& name, const QString& projectId) {
  // Static, so it is built on the first call and shared by later ones; the name and project must
  // therefore stay out of it.
  static const ProductionAssetKind kind{
      QStringLiteral("weapon"),
      assetsFolder(),
      {QStringLiteral("references/orthographic"), QStringLiteral("references/closeup"),
       QStringLiteral("references/material"), QStringLiteral("references/effects"), QStringLiteral("generated"),
       QStringLiteral("thumbnails"), QStringLiteral("exports")}};
  return createProductionAsset(m_database, m_package, m_clock, kind, name, projectId, [&](const QString& id) {
    // The weapon row goes in before the variant and the profile, which both carry its id. A new
    // weapon thus starts as "custom" with one default variant.
    auto weapon = db::WeaponsCompanion::insert(id, projectId, name);
    weapon.weaponType = QStringLiteral("custom");
    m_database->insert(weapon);
    auto variant = db::WeaponVariantsCompanion::insert(uuidV4(), id, QStringLiteral("Normal"));
    variant.isDefault = true;
    m_database->insert(variant);
    m_database->insert(db::WeaponPreservationProfilesCompanion::insert(id));
  });
}

}  // namespace zelk
