#include "features/explorer/application/explorer_create_services.h"

#include "core/crypto/crypto.h"
#include "core/domain/asset_type.h"
#include "core/platform/file_system.h"
#include "core/project_package/project_package.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/creatures.h"
#include "database/project/tables/environments.h"
#include "database/project/tables/props.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/story_scenes.h"
#include "database/project/tables/wardrobes.h"
#include "database/project/tables/weapons.h"

#include <QDir>

namespace zelk {

namespace {

// Makes the asset's folder and sub-folders, runs `writeRows` in one
// transaction and, when anything fails, removes the folder again.
template <typename WriteRows>
QString createAsset(ProjectDatabase& database, const ProjectPackage& package, const QString& kindFolder,
                    const QStringList& subFolders, WriteRows writeRows) {
  const QString id = uuidV4();
  const QString folder = assetFolderFor(package, kindFolder, id);
  try {
    fs::createDirectories(folder);
    for (const QString& sub : subFolders) fs::createDirectories(QDir::toNativeSeparators(QDir(folder).filePath(sub)));
    database.transaction([&] { writeRows(id, SystemClock().now()); });
  } catch (...) {
    try {
      fs::removeRecursive(folder);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  return id;
}

void insertAssetRow(ProjectDatabase& database, const QString& id, const QString& projectId, const QString& name,
                    AssetType type, const DateTime& now) {
  database.insert(db::AssetsCompanion::insert(id, projectId, name, assetTypeName(type), now, now));
}

const QStringList kMediaFolders{QStringLiteral("references"), QStringLiteral("renders")};

class DatabaseCharacterCreateService final : public CharacterCreateService {
 public:
  QString create(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                 const QString& projectId) override {
    return createAsset(database, package, QStringLiteral("characters"), kMediaFolders,
                       [&](const QString& id, const DateTime& now) {
                         insertAssetRow(database, id, projectId, name, AssetType::character, now);
                         database.insert(db::CharactersCompanion::insert(id, projectId, name));
                       });
  }
};

class DatabaseStoryCreateService final : public StoryCreateService {
 public:
  QString createNovelWithFirstChapter(ProjectDatabase& database, const ProjectPackage& package,
                                      const QString& projectId, const QString& title) override {
    return createAsset(
        database, package, QStringLiteral("stories"), {QStringLiteral("exports")},
        [&](const QString& id, const DateTime& now) {
          insertAssetRow(database, id, projectId, title, AssetType::story, now);
          database.insert(db::StoriesCompanion::insert(id, projectId, title));
          const QString chapterId = uuidV4();
          database.insert(db::StoryChaptersCompanion::insert(chapterId, id, QStringLiteral("Chapter 1"), 1));
          database.insert(
              db::StoryScenesCompanion::insert(uuidV4(), id, chapterId, QStringLiteral("Scene 1"), 1, now, now));
        });
  }
};

class DatabaseProductionAssetCreateService final : public ProductionAssetCreateService {
 public:
  QString createWardrobe(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                         const QString& projectId) override {
    return createAsset(database, package, QStringLiteral("wardrobes"), kMediaFolders,
                       [&](const QString& id, const DateTime& now) {
                         insertAssetRow(database, id, projectId, name, AssetType::wardrobe, now);
                         database.insert(db::WardrobesCompanion::insert(id, projectId, name));
                       });
  }
  QString createWeapon(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                       const QString& projectId) override {
    return createAsset(database, package, QStringLiteral("weapons"), kMediaFolders,
                       [&](const QString& id, const DateTime& now) {
                         insertAssetRow(database, id, projectId, name, AssetType::weapon, now);
                         database.insert(db::WeaponsCompanion::insert(id, projectId, name));
                       });
  }
  QString createEnvironment(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                            const QString& projectId) override {
    return createAsset(database, package, QStringLiteral("environments"), kMediaFolders,
                       [&](const QString& id, const DateTime& now) {
                         insertAssetRow(database, id, projectId, name, AssetType::environment, now);
                         database.insert(db::EnvironmentsCompanion::insert(id, projectId, name));
                       });
  }
  QString createProp(ProjectDatabase& database, const ProjectPackage& package, const QString& name,
                     const QString& projectId) override {
    return createAsset(database, package, QStringLiteral("props"), kMediaFolders,
                       [&](const QString& id, const DateTime& now) {
                         insertAssetRow(database, id, projectId, name, AssetType::prop, now);
                         database.insert(db::PropsCompanion::insert(id, projectId, name, QStringLiteral("other")));
                         database.insert(db::PropSpecificationsCompanion::insert(id));
                       });
  }
  QString createCreature(ProjectDatabase& database, const ProjectPackage& package, const QString& category,
                         const QString& name, const QString& projectId) override {
    return createAsset(database, package, QStringLiteral("creatures"), kMediaFolders,
                       [&](const QString& id, const DateTime& now) {
                         insertAssetRow(database, id, projectId, name, AssetType::creature, now);
                         database.insert(db::CreaturesCompanion::insert(id, projectId, name, category));
                         database.insert(db::CreaturePhysicalProfilesCompanion::insert(id));
                       });
  }
};

}  // namespace

QString assetFolderFor(const ProjectPackage& package, const QString& kindFolder, const QString& assetId) {
  return QDir::toNativeSeparators(QDir(package.assetsDirectory()).filePath(kindFolder + QLatin1Char('/') + assetId));
}

ExplorerCreateServices defaultExplorerCreateServices() {
  return ExplorerCreateServices{std::make_shared<DatabaseCharacterCreateService>(),
                                std::make_shared<DatabaseStoryCreateService>(),
                                std::make_shared<DatabaseProductionAssetCreateService>()};
}

}  // namespace zelk
