/*
 * Writes a story's rows through the project database and keeps its folder tree on disk in step
 * with them. The plain methods work at once on the caller's database; the ones ending in Gated
 * pack their arguments into a lambda for gated(), which waits for the fold's gate and then calls
 * the matching plain method. A rollback undoes rows but not folders, so the two methods that can
 * leave a folder behind catch the failure, remove the folder and rethrow. New ids are made before
 * the insert, so a parent's id is at hand for its children.
 */
#include "features/story/application/create_story_service.h"

#include "core/crypto/crypto.h"
#include "core/domain/asset_type.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/enums/story_enums.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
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

// Keeps the package root beside the story's path, because removing the folder later needs the root
// it must lie inside.
DirectoryPath storyFolderOf(const ProjectPackage& package, const QString& storyId) {
  return DirectoryPath(package.root(), assetFolderFor(package, QStringLiteral("stories"), storyId));
}

// A failing clean-up never replaces the failure that started it.
void removeAfterFailure(const DirectoryPath& folder) {
  try {
    folder.deleteIfExists();
  } catch (const std::exception& error) {
    // The clean-up's error ends here as a warning, so the caller's catch block goes on to its own
    // rethrow.
    qCWarning(storyCreationLog) << "Could not remove the folder of a story that failed:" << folder.directory()
                                << error.what();
  }
}

// `write` on a service of its own, once the fold's gate lets it in: the
// caller's service may be gone by then.
template <typename Write>
auto gated(ProjectDatabaseHandle database, const Clock* clock, Write write)
    -> QCoro::Task<std::invoke_result_t<Write&, CreateStoryService&, ProjectDatabase&>> {
  // The pass is a named local, so it is held through the write until the coroutine ends; as an
  // unnamed temporary it would be gone before the write began. The handle, the clock pointer and
  // the lambda are by-value parameters and so live in the coroutine's frame across the wait.
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  CreateStoryService service(*clock);
  // Nothing suspends between here and the end, so the write runs in one go. For reorderBeats the
  // result is void, which co_return accepts in a Task<void>.
  co_return write(service, *database);
}

}  // namespace

const QStringList& CreateStoryService::storyFolders() {
  // Built once on first use and kept for the rest of the program, so the returned reference stays
  // valid.
  static const QStringList folders{QStringLiteral("references"), QStringLiteral("scene_art"),
                                   QStringLiteral("storyboards"), QStringLiteral("exports"),
                                   QStringLiteral("attachments")};
  return folders;
}

QString CreateStoryService::createStory(ProjectDatabase& database, const ProjectPackage& package,
                                        const QString& projectId, const QString& title) {
  // The asset row and the story row share this id, and the folder is found by it too.
  const QString id = uuidV4();
  const DateTime now = m_clock.now();
  // Worked out before the try block, so that the catch below knows which folder to remove.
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
    // The bare throw raises the error that entered this catch block, with its own type, not a copy
    // of it.
    throw;
  }
  return id;
}

QString CreateStoryService::createNovelWithFirstChapter(ProjectDatabase& database, const ProjectPackage& package,
                                                        const QString& projectId, const QString& title) {
  // Stays empty until createStory returns, which is how the catch tells a failure inside it from a
  // later one in the chapter, the scene or the commit.
  QString storyId;
  try {
    database.transaction([&] {
      // Its transaction nests in this one, so a later failure takes the story's rows back as well;
      // the folder is then left to the catch below.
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
  // The number is stored as given; no other chapter is looked up or renumbered to make room for
  // it.
  database.insert(db::StoryChaptersCompanion::insert(id, storyId, title, chapterNumber));
  return id;
}

QString CreateStoryService::createScene(ProjectDatabase& database, const QString& storyId, const QString& chapterId,
                                        int sceneNumber, const QString& title) {
  const QString id = uuidV4();
  const DateTime now = m_clock.now();
  // Story and chapter ids are stored side by side without being compared, so the caller must pass
  // a chapter of that same story.
  database.insert(db::StoryScenesCompanion::insert(id, storyId, chapterId, title, sceneNumber, now, now));
  return id;
}

QString CreateStoryService::addBeat(ProjectDatabase& database, const QString& sceneId, const QString& content) {
  const QString id = uuidV4();
  db::SceneBeatsCompanion beat = db::SceneBeatsCompanion::insert(id, sceneId, content);
  // The beat's type is not among the arguments of insert, so it is set on the companion before the
  // row is written.
  beat.beatType = toText(SceneBeatType::action);
  database.insert(beat);
  return id;
}

int CreateStoryService::deleteBeat(ProjectDatabase& database, const QString& beatId) {
  // The beat's clips go with it: a timeline sync only adds and updates.
  return database.transaction([&] {
    // Clips are matched by sourceId, which the timeline service fills with the beat's id when it
    // makes a clip.
    database.deleteWhere<db::TimelineClipsTable>(db::TimelineClipsTable::sourceId.equals(beatId));
    // The clips removed above are not counted: a beat with three clips still gives 1.
    return database.deleteWhere<db::SceneBeatsTable>(db::SceneBeatsTable::id.equals(beatId));
  });
}

void CreateStoryService::reorderBeats(ProjectDatabase& database, const QStringList& beatIds) {
  database.transaction([&] {
    // The list [b, a, c] gives b 0, a 1 and c 2. An id listed twice ends with its later position,
    // and an empty list updates nothing.
    for (qsizetype i = 0; i < beatIds.size(); ++i) {
      database.update(db::SceneBeatsCompanion{.sortOrder = static_cast<std::int64_t>(i)},
                      db::SceneBeatsTable::id.equals(beatIds[i]));
    }
  });
}

QCoro::Task<QString> CreateStoryService::createChapterGated(ProjectDatabaseHandle database, QString storyId,
                                                            int chapterNumber, QString title) {
  // &m_clock is the address of the clock that the reference is bound to, not of a part of this
  // service, so it stays good after the service is gone.
  return gated(std::move(database), &m_clock,
               [storyId = std::move(storyId), chapterNumber, title = std::move(title)](CreateStoryService& service,
                                                                                       ProjectDatabase& db) {
                 return service.createChapter(db, storyId, chapterNumber, title);
               });
}

QCoro::Task<QString> CreateStoryService::createSceneGated(ProjectDatabaseHandle database, QString storyId,
                                                          QString chapterId, int sceneNumber, QString title) {
  // The strings are moved into the lambda and travel with it by value. Captured by reference, they
  // would dangle, since this function returns before the write has to run.
  return gated(std::move(database), &m_clock,
               [storyId = std::move(storyId), chapterId = std::move(chapterId), sceneNumber,
                title = std::move(title)](CreateStoryService& service, ProjectDatabase& db) {
                 return service.createScene(db, storyId, chapterId, sceneNumber, title);
               });
}

QCoro::Task<QString> CreateStoryService::addBeatGated(ProjectDatabaseHandle database, QString sceneId,
                                                      QString content) {
  return gated(std::move(database), &m_clock,
               [sceneId = std::move(sceneId), content = std::move(content)](CreateStoryService& service,
                                                                           ProjectDatabase& db) {
                 return service.addBeat(db, sceneId, content);
               });
}

QCoro::Task<int> CreateStoryService::deleteBeatGated(ProjectDatabaseHandle database, QString beatId) {
  // The transaction is opened inside deleteBeat, so none is held open while the coroutine waits
  // for the gate.
  return gated(std::move(database), &m_clock,
               [beatId = std::move(beatId)](CreateStoryService& service, ProjectDatabase& db) {
                 return service.deleteBeat(db, beatId);
               });
}

QCoro::Task<void> CreateStoryService::reorderBeatsGated(ProjectDatabaseHandle database, QStringList beatIds) {
  // The lambda owns the list, so the order written is the one passed in, even if the caller
  // changes its own list during the wait.
  return gated(std::move(database), &m_clock,
               [beatIds = std::move(beatIds)](CreateStoryService& service, ProjectDatabase& db) {
                 service.reorderBeats(db, beatIds);
               });
}

}  // namespace zelk
