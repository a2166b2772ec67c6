#include "features/creatures/application/create_creature_service.h"

#include "database/project/project_database.h"
#include "database/project/tables/creatures.h"
#include "features/production_assets/application/production_asset_creation.h"

namespace zelk {

QString CreateCreatureService::assetsFolder() { return QStringLiteral("creatures"); }

QString CreateCreatureService::create(CreatureCategory category, const QString& name, const QString& projectId) {
  static const ProductionAssetKind kind{
      QStringLiteral("creature"),
      assetsFolder(),
      {QStringLiteral("references/detail-sheet"), QStringLiteral("references/modes"), QStringLiteral("generated"),
       QStringLiteral("thumbnails"), QStringLiteral("exports")}};
  return createProductionAsset(m_database, m_package, m_clock, kind, name, projectId, [&](const QString& id) {
    m_database->insert(db::CreaturesCompanion::insert(id, projectId, name, toText(category)));
    m_database->insert(db::CreaturePhysicalProfilesCompanion::insert(id));
  });
}

}  // namespace zelk
