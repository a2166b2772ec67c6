/*
 * Creates a prop by giving createProductionAsset() a fixed description of its folders and a
 * callback that inserts the rows specific to props.
 */
#include "features/props/application/create_prop_service.h"

#include "database/project/enums/production_enums.h"
#include "database/project/project_database.h"
#include "database/project/tables/props.h"
#include "features/production_assets/application/production_asset_creation.h"

namespace zelk {

QString CreatePropService::assetsFolder() { return QStringLiteral("props"); }

QString CreatePropService::create(const QString& name, const QString& projectId) {
  static const ProductionAssetKind kind{
      QStringLiteral("prop"),
      assetsFolder(),
      {QStringLiteral("references/detail-sheet"), QStringLiteral("references/states"), QStringLiteral("generated"),
       QStringLiteral("thumbnails"), QStringLiteral("exports")}};
  return createProductionAsset(m_database, m_package, m_clock, kind, name, projectId, [&](const QString& id) {
    // A new prop starts in the category `other`. Both rows use the id passed to the callback,
    // which ties the specification to its prop.
    m_database->insert(db::PropsCompanion::insert(id, projectId, name, toText(PropCategory::other)));
    m_database->insert(db::PropSpecificationsCompanion::insert(id));
  });
}

}  // namespace zelk
