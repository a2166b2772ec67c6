#pragma once
// The create services of the kinds the explorer creates, as the explorer
// calls them. Characters, stories and production assets come from their
// kinds' own create services, with every default row and folder.
//
// Every create returns the new asset's id (a version-4 UUID). A failure
// leaves no rows and removes the folder it made, then is raised again.
#include "core/state/provider.h"

#include <QString>

#include <memory>

namespace zelk {

class ProjectDatabase;
class ProjectPackage;

class CharacterCreateService {
 public:
  virtual ~CharacterCreateService() = default;
  virtual QString create(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                         const QString& projectId) = 0;
};

class StoryCreateService {
 public:
  virtual ~StoryCreateService() = default;
  // The story with "Chapter 1" holding "Scene 1".
  virtual QString createNovelWithFirstChapter(ProjectDatabase& database, const ProjectPackage& package,
                                              const QString& projectId, const QString& title) = 0;
};

// Wardrobes, weapons, environments, props and creatures.
class ProductionAssetCreateService {
 public:
  virtual ~ProductionAssetCreateService() = default;
  virtual QString createWardrobe(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                                 const QString& projectId) = 0;
  virtual QString createWeapon(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                               const QString& projectId) = 0;
  virtual QString createEnvironment(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                                    const QString& projectId) = 0;
  virtual QString createProp(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                             const QString& projectId) = 0;
  // `category` is a creature category's name ("animal", "companion", ...).
  virtual QString createCreature(ProjectDatabase& database, const ProjectPackage& package, const QString& category,
                                 const QString& name, const QString& projectId) = 0;
};

struct ExplorerCreateServices {
  std::shared_ptr<CharacterCreateService> characters;
  std::shared_ptr<StoryCreateService> stories;
  std::shared_ptr<ProductionAssetCreateService> productionAssets;
};

class Clock;

// The kinds' own create services behind the explorer's interface. The app
// builds them (app/kinds/kind_create_services.cpp): the explorer and the
// kinds know only this interface, never each other.
std::shared_ptr<ProductionAssetCreateService> productionAssetCreateService(const Clock& clock);

// Stamped by `projectClockProvider`.
ExplorerCreateServices defaultExplorerCreateServices(Ref ref);

inline const Provider<ExplorerCreateServices> explorerCreateServicesProvider{"explorerCreateServicesProvider",
                                                                             defaultExplorerCreateServices};

}  // namespace zelk
