#pragma once
// Creates stories and the structure below them: a story's asset and story
// rows with its folder tree in the open package, a novel with its first
// chapter and scene, chapters, scenes and beats, and the removal and
// reordering of beats. Plain writes, not commands: they cannot be undone.
// Titles and contents are stored exactly as given.
#include "database/project/project_database_handle.h"
#include "features/workspace_contract/application/explorer_create_services.h"

#include <QLoggingCategory>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;

// Where a creation's failed clean-up is reported.
Q_DECLARE_LOGGING_CATEGORY(storyCreationLog)

class CreateStoryService final : public StoryCreateService {
 public:
  explicit CreateStoryService(const Clock& clock) : m_clock(clock) {}

  // The five folders of a story, made in this order.
  static const QStringList& storyFolders();

  // The asset and story rows and the folders under `assets/stories/<id>` of
  // the open package, in one transaction (a savepoint inside a caller's):
  // a failure leaves neither rows nor folder and is raised again.
  QString createStory(ProjectDatabase& database, const ProjectPackage& package, const QString& projectId,
                      const QString& title);
  // The story with "Chapter 1" holding "Scene 1", all in one transaction.
  QString createNovelWithFirstChapter(ProjectDatabase& database, const ProjectPackage& package,
                                      const QString& projectId, const QString& title) override;

  // Each inserts one row (sort order 0) and returns its new id; no
  // transaction of its own, and no check that the parent exists.
  QString createChapter(ProjectDatabase& database, const QString& storyId, int chapterNumber, const QString& title);
  QString createScene(ProjectDatabase& database, const QString& storyId, const QString& chapterId, int sceneNumber,
                      const QString& title);
  QString addBeat(ProjectDatabase& database, const QString& sceneId, const QString& content);
  // Rows deleted: 0 or 1. A scene's draft row goes the same way.
  int deleteBeat(ProjectDatabase& database, const QString& beatId);
  // Sort orders 0, 1, 2, ... in list order, in one transaction: one failed
  // update changes none. Beats missing from the list keep theirs.
  void reorderBeats(ProjectDatabase& database, const QStringList& beatIds);

  // The five above as the window's thread makes them: each begun once the
  // fold's gate lets it in, waiting as a coroutine rather than on the
  // thread. The service need not outlive the write; the clock must.
  QCoro::Task<QString> createChapterGated(ProjectDatabaseHandle database, QString storyId, int chapterNumber,
                                          QString title);
  QCoro::Task<QString> createSceneGated(ProjectDatabaseHandle database, QString storyId, QString chapterId,
                                        int sceneNumber, QString title);
  QCoro::Task<QString> addBeatGated(ProjectDatabaseHandle database, QString sceneId, QString content);
  QCoro::Task<int> deleteBeatGated(ProjectDatabaseHandle database, QString beatId);
  QCoro::Task<void> reorderBeatsGated(ProjectDatabaseHandle database, QStringList beatIds);

 private:
  const Clock& m_clock;
};

}  // namespace zelk
