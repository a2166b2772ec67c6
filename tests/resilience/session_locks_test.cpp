// Every copy, export and scan of the open project leaves the session's locks
// on its database in place: another program reading the file afterwards
// does not take itself for its last user and remove the live log, and what
// is typed afterwards is in the files a kill leaves. A second backup in the
// same session goes through.
#include "core/time/clock.h"
#include "database/project/tables/project_metadata.h"
#include "features/novel_workspaces/application/workspace_archive_actions.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "resilience/archive_fixtures.h"
#include "resilience/centre_fixture.h"
#include "support/outside_lock_probe.h"

#include <functional>

namespace zelk::session_locks {
namespace {

using zelk::testing::blockingWait;

QCoro::Task<void> backUp(std::shared_ptr<ProjectSession> session) {
  co_await ProjectResilienceController(session).createBackup();
}

QCoro::Task<void> backUpTwice(std::shared_ptr<ProjectSession> session) {
  co_await ProjectResilienceController(session).createBackup();
  co_await ProjectResilienceController(session).createBackup();
}

QCoro::Task<void> exportPortable(std::shared_ptr<ProjectSession> session) {
  co_await ProjectResilienceController(session).exportPortable();
}

QCoro::Task<void> scan(std::shared_ptr<ProjectSession> session) {
  co_await ProjectResilienceController(session).scan();
}

QCoro::Task<void> exportNovel(std::shared_ptr<ProjectSession> session) {
  testing::writeTextFile(session->package().root() + QStringLiteral("/workspaces/novels/n1/outline.txt"), "Bab satu.");
  WorkspaceExportActions actions(session, SystemClock::instance());
  const WorkspaceExportOptions options;
  co_await actions.run(QStringLiteral("n1"), options, session->package().exportDirectory());
}

struct Operation {
  const char* name;
  std::function<QCoro::Task<void>(std::shared_ptr<ProjectSession>)> run;
};

void write(ProjectSession& session, const QString& key) {
  session.database().insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(key, QStringLiteral("typed")));
}

class SessionLocksTest : public testing::CentreTest {};

TEST_F(SessionLocksTest, ACopyOrScanOfTheOpenProjectLeavesItsDatabaseLocksInPlace) {
  const Operation operations[] = {
      {"Create Backup", backUp},
      {"two backups in one session", backUpTwice},
      {"portable export", exportPortable},
      {"novel export", exportNovel},
      {"scan", scan},
  };
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.name);
    const std::shared_ptr<ProjectSession> session = openNew();
    const QString database = session->package().databaseFile();
    write(*session, QStringLiteral("before"));
    ASSERT_TRUE(testing::locksSeenFromAnotherProcess(database).indexLocked);
    const int rows = testing::rowsAKillWouldLeave(database, QStringLiteral("project_metadata"));

    EXPECT_NO_THROW(blockingWait(operation.run(session)));
    EXPECT_TRUE(testing::locksSeenFromAnotherProcess(database).indexLocked);
    EXPECT_TRUE(testing::logSurvivesAnOutsideRead(database));
    write(*session, QStringLiteral("after"));
    EXPECT_EQ(testing::rowsAKillWouldLeave(database, QStringLiteral("project_metadata")), rows + 1);
    // The session's files are still the ones it writes: a backup after all
    // this goes through.
    EXPECT_NO_THROW(blockingWait(backUp(session)));
    closeProject();
  }
}

}  // namespace
}  // namespace zelk::session_locks
