#pragma once
// Reads of the story hierarchy (story, arcs, chapters, scenes; per scene its
// beats, cast, environment context and draft snapshots) and the writes of
// draft snapshots. Creating the rest is the story services' own work. No
// argument checks and no transaction of its own.
#include "database/project/tables/scene_draft_snapshots.h"
#include "database/project/tables/scene_satellites.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/story_scenes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class StoryDao {
 public:
  explicit StoryDao(ProjectDatabase& database) : m_database(database) {}

  std::optional<db::Story> getStory(const QString& storyId);
  // Lists by sort order; rows of equal sort order in the order they were
  // written (rowid), so lists are stable.
  std::vector<db::StoryArc> getArcs(const QString& storyId);
  std::vector<db::StoryChapter> getChapters(const QString& storyId);
  // The scenes of every chapter of the story.
  std::vector<db::StoryScene> getScenes(const QString& storyId);
  std::vector<db::StoryScene> getScenesByChapter(const QString& chapterId);
  std::optional<db::StoryScene> getScene(const QString& sceneId);
  std::vector<db::SceneBeat> getSceneBeats(const QString& sceneId);
  std::vector<db::SceneCharacter> getSceneCharacters(const QString& sceneId);
  std::optional<db::SceneEnvironmentContext> getSceneEnvironment(const QString& sceneId);

  // The same rows for every scene of a story at once, for callers that
  // group them by scene: `scene_beats` has no index on its scene, so a read
  // per scene would scan the table once per scene.
  std::vector<db::SceneBeat> getStoryBeats(const QString& storyId);
  std::vector<db::SceneCharacter> getStorySceneCharacters(const QString& storyId);
  std::vector<db::SceneEnvironmentContext> getStorySceneEnvironments(const QString& storyId);

  // Oldest first. Times are stored in whole seconds, so snapshots of one
  // second come in the order they were inserted (by rowid); the retention
  // relies on that when it deletes the first rows.
  std::vector<db::SceneDraftSnapshot> getSceneDraftSnapshots(const QString& sceneId);
  // The same list without the drafts' contents, which may be long.
  struct SnapshotInfo {
    QString id;
    QString kind;
    QString label;
    DateTime createdAt;
  };
  std::vector<SnapshotInfo> getSceneDraftSnapshotInfos(const QString& sceneId);
  std::optional<db::SceneDraftSnapshot> getSceneDraftSnapshot(const QString& sceneId, const QString& snapshotId);
  std::int64_t insertSceneDraftSnapshot(const db::SceneDraftSnapshotsCompanion& snapshot);
  // Ids that do not exist are ignored; an empty list removes nothing.
  int deleteSceneDraftSnapshotByIds(const QStringList& snapshotIds);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
