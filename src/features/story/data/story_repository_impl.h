#pragma once
// One project's stories in its open database: a story as a tree, a scene's
// draft text and its snapshots under a per-scene retention limit, the
// character lines beside a scene, and the search over all drafts.
//
// Writes go straight to the database: they are not commands, cannot be
// undone and open no transaction. A repository is short-lived; its only
// state is the retention limits it has read.
#include "database/project/project_database_handle.h"
#include "features/story/domain/story_models.h"

#include "database/project/tables/scene_draft_snapshots.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <vector>

namespace zelk {

class Clock;
class ProjectDatabase;

// A snapshot as the snapshot list and the retention need it, without its text.
struct SceneDraftSnapshotInfo {
  QString id;
  QString kind;
  QString label;
  DateTime createdAt;
  bool operator==(const SceneDraftSnapshotInfo&) const = default;
};

class StoryRepositoryImpl {
 public:
  static constexpr int kSearchSliceRows = 2048;

  // The database must outlive the repository and every search it started.
  StoryRepositoryImpl(ProjectDatabase& database, QString projectId, const Clock& clock);

  enum class Detail {
    full,
    // Chapters and scenes only: no characters, environments or beats.
    outline,
  };
  // StateError "Story not found" for an unknown story or one of another project.
  StoryHierarchy getStoryHierarchy(const QString& storyId, Detail detail = Detail::full);
  // Any project's scene.
  std::optional<StorySceneNode> getScene(const QString& sceneId);
  std::optional<QString> getStoryTitle(const QString& storyId);
  // The story's row, none for an unknown story or one of another project.
  std::optional<StoryModel> getStory(const QString& storyId);
  // Counted in the database, without reading the tree: the same numbers as
  // the hierarchy's chapters and scenes. StateError "Story not found" as
  // getStoryHierarchy.
  StoryStructureCounts countStructure(const QString& storyId);

  std::optional<QString> getSceneDraft(const QString& sceneId);
  // The draft of every scene of the story that has one, read with one query.
  std::unordered_map<QString, QString> getStoryDrafts(const QString& storyId);
  // The row "<sceneId>_draft"; an existing row keeps its other columns.
  void saveSceneDraft(const QString& sceneId, const QString& content);
  // Completes once the drafts saved so far are committed: a command may
  // hold the database's transaction across its waits, and a save made
  // meanwhile is in that transaction until it ends.
  QCoro::Task<void> whenCommitted();
  // saveSceneDraft, begun once the fold's gate lets it in (waiting as a
  // coroutine, not on the thread), then whenCommitted.
  QCoro::Task<void> storeSceneDraft(QString sceneId, QString content);

  // Oldest first.
  std::vector<db::SceneDraftSnapshot> getSceneDraftSnapshots(const QString& sceneId);
  std::vector<SceneDraftSnapshotInfo> listSceneDraftSnapshots(const QString& sceneId);
  // A "manual" copy of the draft, then the retention; the new copy is never
  // pruned by its own capture. StateError without a draft row.
  QString captureSceneDraftSnapshot(const QString& sceneId, const QString& label);
  // Keeps the current draft as a "restoreBackup" first (when there is one);
  // returns the restored text. StateError for a snapshot the scene lacks.
  QString restoreSceneDraftSnapshot(const QString& sceneId, const QString& snapshotId);
  // ArgumentError for 0 or less, before anything is touched.
  void setDraftSnapshotRetention(const QString& sceneId, int maxSnapshots);
  // The three above as the window's thread makes them: each begun once the
  // fold's gate lets it in, waiting as a coroutine rather than on the thread.
  QCoro::Task<QString> recordSceneDraftSnapshot(QString sceneId, QString label);
  QCoro::Task<QString> putBackSceneDraftSnapshot(QString sceneId, QString snapshotId);
  QCoro::Task<void> storeDraftSnapshotRetention(QString sceneId, int maxSnapshots);

  std::vector<CharacterQuickRef> quickReferenceForScene(const QString& sceneId);

  // Scenes whose title, chapter title (on the chapter's first scene) or
  // beats hold the trimmed, lower-cased query. The beats are read in slices
  // with a turn of the event loop between two; once `overtaken` holds the
  // search stops there and gives no results.
  QCoro::Task<std::vector<NovelSearchResult>> searchNovel(QString query, std::function<bool()> overtaken = {});

 private:
  StorySceneNode sceneNode(const db::StoryScene& scene);
  std::optional<int> retentionLimit(const QString& sceneId);
  void applyRetention(const QString& sceneId, const std::optional<QString>& keptId);
  void insertSnapshot(const QString& id, const QString& sceneId, const QString& kind, const QString& label,
                      const QString& content);

  ProjectDatabaseHandle m_database;
  QString m_projectId;
  const Clock& m_clock;
  std::map<QString, int> m_retentionCache;
};

}  // namespace zelk
