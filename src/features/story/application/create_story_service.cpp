#include "features/story/application/create_story_service.h"

#include "core/crypto/crypto.h"
#include "core/domain/asset_type.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/enums/story_enums.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/timeline_clips.h"
#include "database/project/tables/story_scenes.h"
#include "features/production_assets/application/production_asset_creation.h"
#include "features/story/application/directory_path.h"
#include "project_store/persistence/later_folder_flush.h"

#include <exception>

namespace zelk {

Q_LOGGING_CATEGORY(storyCreationLog, "zelk.story.creation")

namespace {

DirectoryPath storyFolderOf(const ProjectPackage& package, const QString& storyId) {
  return DirectoryPath(package.root(), assetFolderFor(package, QStringLiteral("stories"), storyId));
}

// A failing clean-up never replaces the failure that started it.
void removeAfterFailure(const DirectoryPath& folder) {
  try {
    folder.deleteIfExists();
  } catch (const std::exception& error) {
    qCWarning(storyCreationLog) << "Could not remove the folder of a story that failed:" << folder.directory()
                                << error.what();
  }
}

}  // namespace

const QStringList& CreateStoryService::storyFolders() {
  static const QStringList folders{QStringLiteral("references"), QStringLiteral("scene_art"),
                                   QStringLiteral("storyboards"), QStringLiteral("exports"),
                                   QStringLiteral("attachments")};
  return folders;
}

QString CreateStoryService::createStory(ProjectDatabase& database, const ProjectPackage& package,
                                        const QString& projectId, const QString& title) {
  const QString id = uuidV4();
  const DateTime now = m_clock.now();
  const DirectoryPath folder = storyFolderOf(package, id);
  try {
    database.transaction([&] {
      database.insert(db::AssetsCompanion::insert(id, projectId, title, assetTypeName(AssetType::story), now, now));
      database.insert(db::StoriesCompanion::insert(id, projectId, title));
      // Inside the transaction, so a failed commit removes them again.
      // A link in the place of a folder on the way would take the new
      // folders out of the package.
      QStringList folders;
      for (const QString& sub : storyFolders()) folders << paths::join(folder.directory(), sub);
      createFoldersFlushedLater(folder.packageRoot(), folders);
    });
  } catch (...) {
    removeAfterFailure(folder);
    throw;
  }
  return id;
}

QString CreateStoryService::createNovelWithFirstChapter(ProjectDatabase& database, const ProjectPackage& package,
                                                        const QString& projectId, const QString& title) {
  QString storyId;
  try {
    database.transaction([&] {
      storyId = createStory(database, package, projectId, title);
      const QString chapterId = createChapter(database, storyId, 1, QStringLiteral("Chapter 1"));
      createScene(database, storyId, chapterId, 1, QStringLiteral("Scene 1"));
    });
  } catch (...) {
    // A failed createStory has removed its folder already.
    if (!storyId.isEmpty()) removeAfterFailure(storyFolderOf(package, storyId));
    throw;
  }
  return storyId;
}

QString CreateStoryService::createChapter(ProjectDatabase& database, const QString& storyId, int chapterNumber,
                                          const QString& title) {
  const QString id = uuidV4();
  database.insert(db::StoryChaptersCompanion::insert(id, storyId, title, chapterNumber));
  return id;
}

QString CreateStoryService::createScene(ProjectDatabase& database, const QString& storyId, const QString& chapterId,
                                        int sceneNumber, const QString& title) {
  const QString id = uuidV4();
  const DateTime now = m_clock.now();
  database.insert(db::StoryScenesCompanion::insert(id, storyId, chapterId, title, sceneNumber, now, now));
  return id;
}

QString CreateStoryService::addBeat(ProjectDatabase& database, const QString& sceneId, const QString& content) {
  const QString id = uuidV4();
  db::SceneBeatsCompanion beat = db::SceneBeatsCompanion::insert(id, sceneId, content);
  beat.beatType = toText(SceneBeatType::action);
  database.insert(beat);
  return id;
}

int CreateStoryService::deleteBeat(ProjectDatabase& database, const QString& beatId) {
  // The beat's clips go with it: a timeline sync only adds and updates.
  return database.transaction([&] {
    database.deleteWhere<db::TimelineClipsTable>(db::TimelineClipsTable::sourceId.equals(beatId));
    return database.deleteWhere<db::SceneBeatsTable>(db::SceneBeatsTable::id.equals(beatId));
  });
}

void CreateStoryService::reorderBeats(ProjectDatabase& database, const QStringList& beatIds) {
  database.transaction([&] {
    for (qsizetype i = 0; i < beatIds.size(); ++i) {
      database.update(db::SceneBeatsCompanion{.sortOrder = static_cast<std::int64_t>(i)},
                      db::SceneBeatsTable::id.equals(beatIds[i]));
    }
  });
}

}  // namespace zelk
