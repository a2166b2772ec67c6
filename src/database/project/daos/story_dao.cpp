#include "database/project/daos/story_dao.h"

#include "database/project/project_database.h"
#include "database/sql/table_spec.h"

namespace zelk {

using db::SceneBeatsTable;
using db::SceneCharactersTable;
using db::SceneDraftSnapshotsTable;
using db::SceneEnvironmentContextsTable;
using db::StoriesTable;
using db::StoryArcsTable;
using db::StoryChaptersTable;
using db::StoryScenesTable;

std::optional<db::Story> StoryDao::getStory(const QString& storyId) {
  return m_database.stories().selectOne({.where = StoriesTable::assetId.equals(storyId)});
}

std::vector<db::StoryArc> StoryDao::getArcs(const QString& storyId) {
  return m_database.storyArcs().select(
      {.where = StoryArcsTable::storyId.equals(storyId), .orderBy = {StoryArcsTable::sortOrder.asc()}});
}

std::vector<db::StoryChapter> StoryDao::getChapters(const QString& storyId) {
  return m_database.storyChapters().select(
      {.where = StoryChaptersTable::storyId.equals(storyId), .orderBy = {StoryChaptersTable::sortOrder.asc()}});
}

std::vector<db::StoryScene> StoryDao::getScenes(const QString& storyId) {
  return m_database.storyScenes().select(
      {.where = StoryScenesTable::storyId.equals(storyId), .orderBy = {StoryScenesTable::sortOrder.asc()}});
}

std::vector<db::StoryScene> StoryDao::getScenesByChapter(const QString& chapterId) {
  return m_database.storyScenes().select(
      {.where = StoryScenesTable::chapterId.equals(chapterId), .orderBy = {StoryScenesTable::sortOrder.asc()}});
}

std::optional<db::StoryScene> StoryDao::getScene(const QString& sceneId) {
  return m_database.storyScenes().selectOne({.where = StoryScenesTable::id.equals(sceneId)});
}

std::vector<db::SceneBeat> StoryDao::getSceneBeats(const QString& sceneId) {
  return m_database.sceneBeats().select(
      {.where = SceneBeatsTable::sceneId.equals(sceneId), .orderBy = {SceneBeatsTable::sortOrder.asc()}});
}

std::vector<db::SceneCharacter> StoryDao::getSceneCharacters(const QString& sceneId) {
  return m_database.sceneCharacters().select(
      {.where = SceneCharactersTable::sceneId.equals(sceneId), .orderBy = {SceneCharactersTable::sortOrder.asc()}});
}

std::optional<db::SceneEnvironmentContext> StoryDao::getSceneEnvironment(const QString& sceneId) {
  return m_database.sceneEnvironmentContexts().selectOne(
      {.where = SceneEnvironmentContextsTable::sceneId.equals(sceneId)});
}

std::vector<db::SceneDraftSnapshot> StoryDao::getSceneDraftSnapshots(const QString& sceneId) {
  static const sql::Expr rowid = sql::Expr::raw(
      sql::quoteIdentifier(QLatin1String(SceneDraftSnapshotsTable::tableSpec().sqlName)) + QStringLiteral(".rowid"));
  return m_database.sceneDraftSnapshots().select({
      .where = SceneDraftSnapshotsTable::sceneId.equals(sceneId),
      .orderBy = {SceneDraftSnapshotsTable::createdAt.asc(), rowid.asc()},
  });
}

std::int64_t StoryDao::insertSceneDraftSnapshot(const db::SceneDraftSnapshotsCompanion& snapshot) {
  return m_database.insert(snapshot);
}

int StoryDao::deleteSceneDraftSnapshotByIds(const QStringList& snapshotIds) {
  const std::vector<sql::SqlValue> ids(snapshotIds.begin(), snapshotIds.end());
  return m_database.sceneDraftSnapshots().deleteWhere(SceneDraftSnapshotsTable::id.isIn(ids));
}

}  // namespace zelk
