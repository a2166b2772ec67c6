#include "features/workspace_contract/application/explorer_create_services.h"

#include "core/time/project_clock_provider.h"
#include "database/project/project_database.h"
#include "features/character/application/create_character_service.h"
#include "features/creatures/application/create_creature_service.h"
#include "features/environment/application/create_environment_service.h"
#include "features/production_assets/application/production_asset_creation.h"
#include "features/props/application/create_prop_service.h"
#include "features/story/application/create_story_service.h"
#include "features/wardrobe/application/create_wardrobe_service.h"
#include "features/weapon/application/create_weapon_service.h"

namespace zelk {

namespace {

// Hands each kind to its own create service.
class KindProductionAssetCreateService final : public ProductionAssetCreateService {
 public:
  explicit KindProductionAssetCreateService(const Clock& clock) : m_clock(clock) {}

  QString createWardrobe(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                         const QString& projectId) override {
    return CreateWardrobeService(database, package, m_clock).create(name, projectId);
  }
  QString createWeapon(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                       const QString& projectId) override {
    return CreateWeaponService(database, package, m_clock).create(name, projectId);
  }
  QString createEnvironment(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                            const QString& projectId) override {
    return CreateEnvironmentService(database, package, m_clock).create(name, projectId);
  }
  QString createProp(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                     const QString& projectId) override {
    return CreatePropService(database, package, m_clock).create(name, projectId);
  }
  QString createCreature(ProjectDatabase& database, const ProjectPackage& package, const QString& category,
                         const QString& name, const QString& projectId) override {
    return CreateCreatureService(database, package, m_clock).create(parseCreatureCategory(category), name, projectId);
  }

 private:
  const Clock& m_clock;
};

}  // namespace

std::shared_ptr<ProductionAssetCreateService> productionAssetCreateService(const Clock& clock) {
  return std::make_shared<KindProductionAssetCreateService>(clock);
}

ExplorerCreateServices defaultExplorerCreateServices(Ref ref) {
  const Clock& clock = *ref.watch(projectClockProvider);
  return ExplorerCreateServices{std::make_shared<CreateCharacterService>(clock),
                                std::make_shared<CreateStoryService>(clock),
                                productionAssetCreateService(clock)};
}

}  // namespace zelk
