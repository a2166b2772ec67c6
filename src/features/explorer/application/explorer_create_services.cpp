/*
 * Creates new assets on disk and in the project database, and bundles the services the explorer
 * uses for it. Stories are written here: createAsset() makes the folders and then runs the row
 * inserts in one transaction. The production kinds are passed on to a create service of their own.
 * The services keep just the clock, while database and package come with each call.
 */
#include "features/explorer/application/explorer_create_services.h"

#include "core/crypto/crypto.h"
#include "core/domain/asset_type.h"
#include "core/platform/file_system.h"
#include "core/project_package/project_package.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/story_scenes.h"
#include "features/character/application/create_character_service.h"
#include "features/creatures/application/create_creature_service.h"
#include "features/environment/application/create_environment_service.h"
#include "features/production_assets/application/production_asset_creation.h"
#include "features/projects/application/project_providers.h"
#include "features/props/application/create_prop_service.h"
#include "features/wardrobe/application/create_wardrobe_service.h"
#include "features/weapon/application/create_weapon_service.h"

#include <QDir>

namespace zelk {

namespace {

// Makes the asset's folder and sub-folders, runs `writeRows` in one
// transaction and, when anything fails, removes the folder again.
template <typename WriteRows>
QString createAsset(ProjectDatabase& database, const ProjectPackage& package, const Clock& clock,
                    const QString& kindFolder, const QStringList& subFolders, WriteRows writeRows) {
  // The id is made before anything is written, because it names the folder and is also the key of
  // the rows.
  const QString id = uuidV4();
  // Read once, so the rows that take a time from this creation carry the same one.
  const DateTime now = clock.now();
  const QString folder = assetFolderFor(package, kindFolder, id);
  // Folders come first and rows last, so a folder that cannot be made stops the work before the
  // database is touched. If the transaction throws, the folder made for it is removed below.
  try {
    fs::createDirectories(folder);
    for (const QString& sub : subFolders) fs::createDirectories(QDir::toNativeSeparators(QDir(folder).filePath(sub)));
    database.transaction([&] { writeRows(id, now); });
  } catch (...) {
    try {
      fs::removeRecursive(folder);
    } catch (...) {
      // The first failure is the one to report.
    }
    // Once the inner handler has ended, a bare throw again means the outer exception, so the
    // caller gets the original failure even when the clean-up failed too.
    throw;
  }
  return id;
}

// Call it from within writeRows, so that the asset row and the row of its kind are committed or
// dropped together.
void insertAssetRow(ProjectDatabase& database, const QString& id, const QString& projectId, const QString& name,
                    AssetType type, const DateTime& now) {
  database.insert(db::AssetsCompanion::insert(id, projectId, name, assetTypeName(type), now, now));
}

// Made in this order, under the open package's own root.
const QStringList kStoryFolders{QStringLiteral("references"), QStringLiteral("scene_art"),
                                QStringLiteral("storyboards"), QStringLiteral("exports"),
                                QStringLiteral("attachments")};

class DatabaseStoryCreateService final : public StoryCreateService {
 public:
  explicit DatabaseStoryCreateService(const Clock& clock) : m_clock(clock) {}
  // Writes four rows in one transaction: the asset, the story, its first chapter and that
  // chapter's first scene. A new story therefore does not appear without a scene. The id returned
  // is that of both asset and story.
  QString createNovelWithFirstChapter(ProjectDatabase& database, const ProjectPackage& package,
                                      const QString& projectId, const QString& title) override {
    return createAsset(
        database, package, m_clock, QStringLiteral("stories"), kStoryFolders,
        [&](const QString& id, const DateTime& now) {
          insertAssetRow(database, id, projectId, title, AssetType::story, now);
          database.insert(db::StoriesCompanion::insert(id, projectId, title));
          // Kept in a variable because the scene row has to name its chapter; the scene's own id
          // is not needed again.
          const QString chapterId = uuidV4();
          database.insert(db::StoryChaptersCompanion::insert(chapterId, id, QStringLiteral("Chapter 1"), 1));
          database.insert(
              db::StoryScenesCompanion::insert(uuidV4(), id, chapterId, QStringLiteral("Scene 1"), 1, now, now));
        });
  }

 private:
  // Held by reference, so the clock must outlive this service.
  const Clock& m_clock;
};

// Hands each kind to its own create service.
class KindProductionAssetCreateService final : public ProductionAssetCreateService {
 public:
  explicit KindProductionAssetCreateService(const Clock& clock) : m_clock(clock) {}

  QString createWardrobe(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                         const QString& projectId) override {
    // Built for this one call, as the create service is bound to a database and package that may
    // differ next time.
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
    // The category arrives as text and is parsed first; it also precedes the name here, unlike in
    // the calls above.
    return CreateCreatureService(database, package, m_clock).create(parseCreatureCategory(category), name, projectId);
  }

 private:
  const Clock& m_clock;
};

}  // namespace

// Gives callers the interface, so the class that hands out the kinds can stay local.
std::shared_ptr<ProductionAssetCreateService> productionAssetCreateService(const Clock& clock) {
  return std::make_shared<KindProductionAssetCreateService>(clock);
}

ExplorerCreateServices defaultExplorerCreateServices(Ref ref) {
  // Watched rather than read once, so a replaced clock leads to services built anew with it.
  const Clock& clock = *ref.watch(projectClockProvider);
  return ExplorerCreateServices{std::make_shared<CreateCharacterService>(clock),
                                std::make_shared<DatabaseStoryCreateService>(clock),
                                productionAssetCreateService(clock)};
}

}  // namespace zelk
