#pragma once
// What the worldbuilding workspace reads and writes of the project's world.
// `worldbuildingServicesProvider` gives the default: factions, eras, the lore
// catalogue and lore and faction creation from the bible feature; the
// relation map and locations over the project database's own tables.
#include "core/errors.h"
#include "core/state/provider.h"
#include "features/bible/application/lore_creation_services.h"
#include "features/worldbuilding/domain/world_models.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelk {

class ProjectSession;

class WorldbuildingServices {
 public:
  virtual ~WorldbuildingServices() = default;

  // By name.
  virtual QCoro::Task<std::vector<FactionModel>> listFactions(QString projectId) = 0;
  // By order index.
  virtual QCoro::Task<std::vector<TimelineEraModel>> listEras(QString projectId) = 0;
  // Characters, environments, factions, species, technologies, power
  // systems, then bible entries with a title.
  virtual QCoro::Task<std::vector<LoreEntityRef>> loadLoreCatalog(QString projectId) = 0;
  // By name.
  virtual QCoro::Task<std::vector<EnvironmentModel>> listLocations(QString projectId) = 0;
  virtual QCoro::Task<std::vector<CharacterRelationMapEntry>> relationMap(QString projectId) = 0;

  // Fails with ArgumentError for a blank name and StateError "Faction
  // already exists: <stored name>" when the trimmed name is taken, ignoring case.
  virtual QCoro::Task<FactionModel> createFaction(QString name, QString projectId) = 0;
  // Inserts or replaces the era's row.
  virtual QCoro::Task<void> saveEra(TimelineEraModel era) = 0;
  // Every era as saveEra does, in one transaction: all or none.
  virtual QCoro::Task<void> saveEras(std::vector<TimelineEraModel> eras) = 0;
  // A lore bible entry. Fails with ArgumentError for a blank name and with
  // LoreEntityExistsError when the catalogue holds the name already.
  virtual QCoro::Task<LoreEntityRef> createLore(QString name, QString projectId) = 0;
  // A new environment asset; its id.
  virtual QCoro::Task<QString> createLocation(QString name, QString projectId) = 0;
};

using WorldbuildingServicesFactory =
    std::function<std::shared_ptr<WorldbuildingServices>(std::shared_ptr<ProjectSession>)>;

class ProductionAssetCreateService;

// Builds the services of an open session; each holds the session it was
// built for. Locations are environments made by `productionAssets`; without
// it, by the kinds' own services on the system clock.
std::shared_ptr<WorldbuildingServices> databaseWorldbuildingServices(
    std::shared_ptr<ProjectSession> session, std::shared_ptr<ProductionAssetCreateService> productionAssets = nullptr);

// Locations are made as the explorer makes environments.
WorldbuildingServicesFactory defaultWorldbuildingServicesFactory(Ref ref);

inline const Provider<WorldbuildingServicesFactory> worldbuildingServicesProvider{
    "worldbuildingServicesProvider", defaultWorldbuildingServicesFactory};

}  // namespace zelk
