/*
 * Creates a wardrobe item by giving the shared asset routine a description of the folders and a
 * callback that inserts the rows.
 */
#include "features/wardrobe/application/create_wardrobe_service.h"

#include "core/crypto/crypto.h"
#include "database/project/project_database.h"
#include "database/project/tables/wardrobes.h"
#include "features/production_assets/application/production_asset_creation.h"

namespace zelk {

QString CreateWardrobeService::assetsFolder() { return QStringLiteral("wardrobe"); }

QString CreateWardrobeService::create(const QString& name, const QString& projectId) {
  // Built on the first call and reused by later ones, so nothing in it may depend on the
  // arguments.
  static const ProductionAssetKind kind{
      assetsFolder(),
      QStringLiteral("wardrobe"),
      {QStringLiteral("references"), QStringLiteral("materials"), QStringLiteral("thumbnails"),
       QStringLiteral("generated"), QStringLiteral("exports")}};
  return createProductionAsset(m_database, m_package, m_clock, kind, name, projectId, [&](const QString& id) {
    m_database->insert(db::WardrobesCompanion::insert(id, projectId, name));
    // A new item starts with one default variant, which has an id of its own and refers to the
    // item by `id`; the item's row goes in first.
    auto variant = db::WardrobeVariantsCompanion::insert(uuidV4(), id, QStringLiteral("Normal"));
    variant.isDefault = true;
    m_database->insert(variant);
  });
}

}  // namespace zelk
