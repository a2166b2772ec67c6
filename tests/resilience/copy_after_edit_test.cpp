// Every copy of the project as it is now (a backup, the portable export, a
// novel workspace's archive, the copy a restore keeps) first runs the
// editors' final saves: a sentence an editor still held is in the copy, and
// a final save that fails stops the copy with its reason and writes nothing.
#include "core/errors.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/tables/project_metadata.h"
#include "features/novel_workspaces/application/workspace_archive_actions.h"
#include "features/project_resilience/application/project_backup_restore_flow.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "resilience/archive_fixtures.h"
#include "resilience/centre_fixture.h"
#include "support/thrown.h"

#include <QTemporaryDir>

#include <functional>

namespace zelk {
namespace {

using testing::blockingWait;

const QString kNovel = QStringLiteral("n1");
const QByteArray kSentence = "Hujan turun di pelabuhan.";

QString novelFolderOf(const ProjectSession& session) {
  return session.package().root() + QStringLiteral("/workspaces/novels/") + kNovel;
}

// An editor whose last sentence is not stored yet: only its final save
// writes it, to the database and to a file of the novel's folder.
QCoro::Task<void> saveHeldSentence(std::weak_ptr<ProjectSession> weak, int* saves) {
  ++*saves;
  const std::shared_ptr<ProjectSession> session = weak.lock();
  if (!session) co_return;
  session->database().insertOnConflictUpdate(
      db::ProjectMetadataCompanion::insert(QStringLiteral("note"), QString::fromUtf8(kSentence)));
  testing::writeTextFile(novelFolderOf(*session) + QStringLiteral("/notes.txt"), kSentence);
}

QCoro::Task<void> failingSave(int* saves) {
  ++*saves;
  throw StateError(QStringLiteral("database or disk is full"));
  co_return;
}

QCoro::Task<QString> exportNovel(std::shared_ptr<ProjectSession> session) {
  WorkspaceExportActions actions(session, SystemClock::instance());
  const WorkspaceExportOptions options;
  co_return co_await actions.run(kNovel, options, session->package().exportDirectory());
}

QCoro::Task<void> reopenLatest(std::shared_ptr<ProjectSessionController> sessions, QString projectId) {
  co_await sessions->openProject(projectId);
}

QCoro::Task<QString> restoreLatest(std::shared_ptr<ProjectSession> session,
                                   std::shared_ptr<ProjectSessionController> sessions) {
  const db::ProjectBackup latest =
      resilienceRepositoryOf(session->database()).backupsFor(session->package().projectId()).at(0);
  const QString projectId = session->package().projectId();
  ProjectBackupRestoreFlow::Step close = [sessions] { return sessions->closeProject(); };
  ProjectBackupRestoreFlow::Step open = [sessions, projectId] { return reopenLatest(sessions, projectId); };
  co_await ProjectBackupRestoreFlow::restoreBackupAndReopen(latest, std::move(close), std::move(open), session);
  co_return QString();
}

// One way of copying the project, and what the copy holds of the sentence.
struct ProjectCopy {
  const char* name;
  std::function<QCoro::Task<QString>(std::shared_ptr<ProjectSession>)> take;
  std::function<QByteArray(const QString& made)> sentenceIn;
};

QByteArray noteIn(const QString& database) {
  return testing::sqliteShell(database, "SELECT value FROM project_metadata WHERE key = 'note';").trimmed().toUtf8();
}

QCoro::Task<QString> backupFolder(std::shared_ptr<ProjectSession> session) {
  co_return (co_await ProjectResilienceController(session).createBackup()).folder;
}

QCoro::Task<QString> portableArchive(std::shared_ptr<ProjectSession> session) {
  co_return (co_await ProjectResilienceController(session).exportPortable()).archive;
}

std::vector<ProjectCopy> projectCopies(const QString& scratch) {
  return {
      {"backup", backupFolder, [](const QString& folder) { return noteIn(folder + "/project.db"); }},
      {"portable export", portableArchive,
       [scratch](const QString& archive) {
         const QString database = scratch + "/portable.db";
         testing::writeTextFile(database, testing::runTool("unzip", {"-p", archive, "database/project.db"}).output);
         return noteIn(database);
       }},
      {"novel workspace export", exportNovel,
       [](const QString& archive) { return testing::runTool("unzip", {"-p", archive, "workspace/notes.txt"}).output; }},
  };
}

class CopyAfterEditTest : public testing::CentreTest {
 protected:
  std::shared_ptr<ProjectSession> openWithNovel() {
    const std::shared_ptr<ProjectSession> session = openNew();
    testing::writeTextFile(novelFolderOf(*session) + "/outline.txt", "Bab satu.");
    return session;
  }
};

TEST_F(CopyAfterEditTest, ACopyTakenAtOnceAfterAnEditHoldsIt) {
  QTemporaryDir scratch;
  for (const ProjectCopy& copy : projectCopies(scratch.path())) {
    SCOPED_TRACE(copy.name);
    const std::shared_ptr<ProjectSession> session = openWithNovel();
    int saves = 0;
    const std::weak_ptr<ProjectSession> weak = session;
    StreamSubscription editor = session->registerFlush([weak, &saves] { return saveHeldSentence(weak, &saves); });

    const QString made = blockingWait(copy.take(session));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(copy.sentenceIn(made), kSentence);
    editor = {};
    closeProject();
  }
}

TEST_F(CopyAfterEditTest, AFinalSaveThatFailsStopsTheCopyWithItsReason) {
  QTemporaryDir scratch;
  std::vector<ProjectCopy> copies = projectCopies(scratch.path());
  const std::shared_ptr<ProjectSessionController> sessions = container->notifier(projectSessionProvider);
  // The user chose earlier to let closes go on without such an edit; the
  // copy the restore keeps must hold it all the same.
  copies.push_back({"restore", [sessions](std::shared_ptr<ProjectSession> session) {
                      session->keepUnsavedEditsOnClose();
                      return restoreLatest(session, sessions);
                    },
                    {}});
  for (const ProjectCopy& copy : copies) {
    SCOPED_TRACE(copy.name);
    const std::shared_ptr<ProjectSession> session = openWithNovel();
    blockingWait(ProjectResilienceController(session).createBackup());
    const auto before = tree(session->package().root());
    int saves = 0;
    StreamSubscription editor = session->registerFlush([&saves] { return failingSave(&saves); });

    const auto refused = testing::thrownBy<UnsavedEditsError>([&] { blockingWait(copy.take(session)); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->userMessage(), "database or disk is full");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(tree(session->package().root()), before) << "nothing was copied, closed or replaced";
    EXPECT_EQ(current(), session);
    editor = {};
    closeProject();
  }
}

}  // namespace
}  // namespace zelk
