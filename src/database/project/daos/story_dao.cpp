/*
 * Reads a story from its own row down to the beats, cast, environment and drafts of its scenes,
 * and adds or deletes draft snapshots. Lists filter on the parent's id, and the ordered ones end
 * their sort with the rowid as tie-breaker. The story-wide reads reach the scene tables through a
 * subquery on the story's scenes, so one statement replaces a read per scene. Snapshots can be
 * listed without their content first and then fetched one at a time.
 */
#include "database/project/daos/story_dao.h"

#include "database/project/project_database.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"
#include "database/sql/table_spec.h"

namespace zelk {

namespace {

// SQLite's rowid is not a declared column, so it is written as raw SQL. The quoted table name in
// front ties it to the table being read.
sql::Expr rowidOf(const sql::TableSpec& table) {
  return sql::Expr::raw(sql::quoteIdentifier(QLatin1String(table.sqlName)) + QStringLiteral(".rowid"));
}

template <class Table>
const sql::Expr& rowid() {
  // Built at the first call for each table type and then shared by later ones. The returned
  // reference stays valid because the static lives until the program ends.
  static const sql::Expr expr = rowidOf(Table::tableSpec());
  return expr;
}

// Rows that belong to a scene of the story.
sql::Expr ofStoryScenes(const sql::Column& sceneColumn, const QString& storyId) {
  // The story id is bound to the question mark instead of being pasted into the text, so quotes in
  // an id cannot change the statement. The table and column names are plain text here, so a change
  // to the scenes table must be repeated by hand; the compiler will not notice it.
  return sql::Expr::raw(sceneColumn.expr().sql() +
                            QStringLiteral(R"( IN (SELECT "id" FROM "story_scenes" WHERE "story_id" = ?))"),
                        {storyId});
}

}  // namespace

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
      {.where = StoryArcsTable::storyId.equals(storyId), .orderBy = {StoryArcsTable::sortOrder.asc(), rowid<StoryArcsTable>().asc()}});
}

std::vector<db::StoryChapter> StoryDao::getChapters(const QString& storyId) {
  return m_database.storyChapters().select(
      {.where = StoryChaptersTable::storyId.equals(storyId), .orderBy = {StoryChaptersTable::sortOrder.asc(), rowid<StoryChaptersTable>().asc()}});
}

std::vector<db::StoryScene> StoryDao::getScenes(const QString& storyId) {
  return m_database.storyScenes().select(
      {.where = StoryScenesTable::storyId.equals(storyId), .orderBy = {StoryScenesTable::sortOrder.asc(), rowid<StoryScenesTable>().asc()}});
}

// Only the chapter is compared, so a scene without a chapter is found through getScenes but not
// here.
std::vector<db::StoryScene> StoryDao::getScenesByChapter(const QString& chapterId) {
  return m_database.storyScenes().select(
      {.where = StoryScenesTable::chapterId.equals(chapterId), .orderBy = {StoryScenesTable::sortOrder.asc(), rowid<StoryScenesTable>().asc()}});
}

std::optional<db::StoryScene> StoryDao::getScene(const QString& sceneId) {
  return m_database.storyScenes().selectOne({.where = StoryScenesTable::id.equals(sceneId)});
}

std::vector<db::SceneBeat> StoryDao::getSceneBeats(const QString& sceneId) {
  return m_database.sceneBeats().select(
      {.where = SceneBeatsTable::sceneId.equals(sceneId), .orderBy = {SceneBeatsTable::sortOrder.asc(), rowid<SceneBeatsTable>().asc()}});
}

std::vector<db::SceneCharacter> StoryDao::getSceneCharacters(const QString& sceneId) {
  return m_database.sceneCharacters().select(
      {.where = SceneCharactersTable::sceneId.equals(sceneId), .orderBy = {SceneCharactersTable::sortOrder.asc(), rowid<SceneCharactersTable>().asc()}});
}

// Expects at most one context per scene; a scene without one gives an empty optional.
std::optional<db::SceneEnvironmentContext> StoryDao::getSceneEnvironment(const QString& sceneId) {
  return m_database.sceneEnvironmentContexts().selectOne(
      {.where = SceneEnvironmentContextsTable::sceneId.equals(sceneId)});
}

// The sort runs across the whole story, not scene by scene. If scenes A and B each have beats with
// sort orders 0 and 1, both beats with 0 come first and then both with 1. Grouping the rows by
// scene in the order they arrive still leaves each scene's beats correctly sorted.
std::vector<db::SceneBeat> StoryDao::getStoryBeats(const QString& storyId) {
  return m_database.sceneBeats().select({.where = ofStoryScenes(SceneBeatsTable::sceneId, storyId),
                                         .orderBy = {SceneBeatsTable::sortOrder.asc(), rowid<SceneBeatsTable>().asc()}});
}

std::vector<db::SceneCharacter> StoryDao::getStorySceneCharacters(const QString& storyId) {
  return m_database.sceneCharacters().select(
      {.where = ofStoryScenes(SceneCharactersTable::sceneId, storyId),
       .orderBy = {SceneCharactersTable::sortOrder.asc(), rowid<SceneCharactersTable>().asc()}});
}

// No order is requested; callers match each context to its scene by the scene id it holds.
std::vector<db::SceneEnvironmentContext> StoryDao::getStorySceneEnvironments(const QString& storyId) {
  return m_database.sceneEnvironmentContexts().select(
      {.where = ofStoryScenes(SceneEnvironmentContextsTable::sceneId, storyId)});
}

std::vector<db::SceneDraftSnapshot> StoryDao::getSceneDraftSnapshots(const QString& sceneId) {
  return m_database.sceneDraftSnapshots().select({
      .where = SceneDraftSnapshotsTable::sceneId.equals(sceneId),
      .orderBy = {SceneDraftSnapshotsTable::createdAt.asc(), rowid<SceneDraftSnapshotsTable>().asc()},
  });
}

std::vector<StoryDao::SnapshotInfo> StoryDao::getSceneDraftSnapshotInfos(const QString& sceneId) {
  // INDEXED BY is a demand, not a hint: SQLite refuses the statement if the named index is missing
  // or cannot be used. Renaming or dropping the index therefore breaks this list, not just its
  // speed.
  const std::vector<sql::ResultRow> rows = m_database.query(
      // The covering index keeps the list from walking each stored text to
      // reach the label and the time; the planner would take the narrower one.
      QStringLiteral(R"(SELECT "id", "kind", "label", "created_at" FROM "scene_draft_snapshots" )"
                     R"(INDEXED BY "idx_scene_draft_snapshots_scene_list" )"
                     R"(WHERE "scene_id" = ? ORDER BY "created_at", "rowid")"),
      {sceneId});
  std::vector<SnapshotInfo> infos;
  infos.reserve(rows.size());
  for (const sql::ResultRow& row : rows) {
    // Values are read by position, so this order must follow the select list: id 0, kind 1, label
    // 2, created_at 3.
    infos.push_back({sql::toText(row.at(0)), sql::toText(row.at(1)), sql::toText(row.at(2)),
                     sql::toDateTime(row.at(3))});
  }
  return infos;
}

// Both ids must match, so the id of a snapshot that belongs to another scene gives an empty
// optional.
std::optional<db::SceneDraftSnapshot> StoryDao::getSceneDraftSnapshot(const QString& sceneId,
                                                                      const QString& snapshotId) {
  return m_database.sceneDraftSnapshots().selectOne(
      {.where = SceneDraftSnapshotsTable::id.equals(snapshotId) && SceneDraftSnapshotsTable::sceneId.equals(sceneId)});
}

std::int64_t StoryDao::insertSceneDraftSnapshot(const db::SceneDraftSnapshotsCompanion& snapshot) {
  return m_database.insert(snapshot);
}

// The result counts the rows really removed, which can be less than the number of ids: three ids
// with one unknown give 2.
int StoryDao::deleteSceneDraftSnapshotByIds(const QStringList& snapshotIds) {
  const std::vector<sql::SqlValue> ids(snapshotIds.begin(), snapshotIds.end());
  return m_database.sceneDraftSnapshots().deleteWhere(SceneDraftSnapshotsTable::id.isIn(ids));
}

}  // namespace zelk
