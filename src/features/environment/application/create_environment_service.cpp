/*
 * Creates an environment asset by giving the shared createProductionAsset() a folder layout and a
 * callback that inserts the environment's own rows. The callback receives the new asset's id and
 * uses it to tie those rows together.
 */
#include "features/environment/application/create_environment_service.h"

#include "core/crypto/crypto.h"
#include "database/project/project_database.h"
#include "database/project/tables/environment_profiles.h"
#include "database/project/tables/environments.h"
#include "features/production_assets/application/production_asset_creation.h"

namespace zelk {

QString CreateEnvironmentService::assetsFolder() { return QStringLiteral("environments"); }

QString CreateEnvironmentService::create(const QString& name, const QString& projectId) {
  // Built once, on the first call, and shared by later ones, so it must hold nothing that depends
  // on the name or project.
  static const ProductionAssetKind kind{
      QStringLiteral("environment"),
      assetsFolder(),
      {QStringLiteral("references/exterior"), QStringLiteral("references/interior"),
       QStringLiteral("references/materials"), QStringLiteral("references/lighting"),
       QStringLiteral("references/weather"), QStringLiteral("references/continuity"), QStringLiteral("generated"),
       QStringLiteral("thumbnails"), QStringLiteral("exports")}};
  return createProductionAsset(m_database, m_package, m_clock, kind, name, projectId, [&](const QString& id) {
    // The environment row goes in first, because the profile rows below refer to its id. Weather
    // and lighting profiles get ids of their own; the physics profile is given only the
    // environment's.
    auto environment = db::EnvironmentsCompanion::insert(id, projectId, name);
    environment.environmentType = QStringLiteral("custom");
    m_database->insert(environment);
    auto weather = db::EnvironmentWeatherProfilesCompanion::insert(uuidV4(), id, QStringLiteral("Default"),
                                                                   QStringLiteral("clear"));
    weather.isDefault = true;
    m_database->insert(weather);
    m_database->insert(db::EnvironmentLightingProfilesCompanion::insert(uuidV4(), id, QStringLiteral("Default"),
                                                                       QStringLiteral("noon")));
    m_database->insert(db::EnvironmentPhysicsProfilesCompanion::insert(id));
  });
}

}  // namespace zelk
