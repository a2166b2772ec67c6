// Closing a session while a command of its bus waits inside its transaction,
// and opening the project again while a close nobody awaits still runs.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "projectsession/session_fixture.h"
#include "support/async/wait_until.h"
#include "support/platform_error_capture.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"

#include <QTest>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::sqliteShell;
using testing::waitUntil;

// Writes "note", then waits for its gate inside the command's transaction;
// the gate's error fails the command.
class GatedNoteCommand final : public BaseCommand {
 public:
  GatedNoteCommand(ProjectDatabase& database, QString projectId, SharedFuture<void> gate)
      : BaseCommand(QStringLiteral("test.note:n:1"), std::move(projectId), QStringLiteral("Note")),
        m_database(database),
        m_gate(std::move(gate)) {}
  QString commandType() const override { return QStringLiteral("test.note"); }
  Json payload() const override { return Json{{"value", "waited"}}; }
  Json undoPayload() const override { return Json::object(); }
  QCoro::Task<void> execute() override {
    m_database.insertOnConflictUpdate(
        db::ProjectMetadataCompanion::insert(QStringLiteral("note"), QStringLiteral("waited")));
    co_await m_gate;
  }
  QCoro::Task<void> undo() override { co_return; }

 private:
  ProjectDatabase& m_database;
  SharedFuture<void> m_gate;
};

QCoro::Task<void> closeThenMark(std::shared_ptr<ProjectSession> session, bool* closed) {
  co_await session->close();
  *closed = true;
}

class ProjectSessionCloseTest : public testing::SessionStoreTest {};

struct Reopening {
  std::shared_ptr<ProjectSession> session;
  std::exception_ptr failure;
  bool done = false;
};

QCoro::Task<void> openInto(ProjectSessionManager& manager, ProjectPackage package, Reopening* into) {
  try {
    into->session = co_await manager.open(std::move(package));
  } catch (...) {
    into->failure = std::current_exception();
  }
  into->done = true;
}

// The database must not be closed (and freed with the session) under a
// transaction that is still open: the close waits for the command, and
// refuses new ones meanwhile.
TEST_F(ProjectSessionCloseTest, CloseWaitsForTheCommandInItsTransactionAndRefusesNewOnes) {
  for (const bool commandFails : {true, false}) {
    SCOPED_TRACE(commandFails ? "the command fails" : "the command succeeds");
    const ProjectPackage package = createPackage();
    ProjectSessionManager manager(setup());
    std::shared_ptr<ProjectSession> session = blockingWait(manager.open(package));
    CommandBus& bus = session->mutationRuntime().bus();

    Completer<void> gate;
    QCoro::Task<void> running =
        bus.execute(std::make_shared<GatedNoteCommand>(session->database(), package.projectId(), gate.future()));
    bool closed = false;
    QCoro::Task<void> closing = closeThenMark(session, &closed);
    drainEvents();
    EXPECT_FALSE(closed);
    EXPECT_TRUE(session->database().isOpen());
    try {
      blockingWait(bus.execute(std::make_shared<testing::NoteCommand>(session->database(), QStringLiteral("late"),
                                                                       package.projectId(), QStringLiteral("late"))));
      ADD_FAILURE() << "a command was admitted while the session closes";
    } catch (const StateError& error) {
      EXPECT_EQ(error.message(), "Command event bus is closed");
    }

    // Nothing keeps the session but its own close.
    session.reset();
    if (commandFails) {
      gate.completeError(std::make_exception_ptr(StateError(QStringLiteral("gave up"))));
      EXPECT_THROW(blockingWait(std::move(running)), StateError);
    } else {
      gate.complete();
      blockingWait(std::move(running));
    }
    blockingWait(std::move(closing));
    EXPECT_TRUE(closed);
    expectNoLocks(package);
    EXPECT_EQ(sqliteShell(package.databaseFile(),
                          QStringLiteral("SELECT value FROM project_metadata WHERE key = 'note'; "
                                         "SELECT id, status FROM command_history_entries")),
              commandFails ? QString() : QStringLiteral("waited\ntest.note:n:1|applied\n"));
  }
}

// A close nobody awaits (its container went, its window closed) goes on
// on a worker: the next open of the project, here a new manager's as after
// a restart, waits for it rather than finding its session lock, and takes
// up the file the close left with every commit of that session in it.
TEST_F(ProjectSessionCloseTest, AnOpenWaitsForACloseStillRunningOnItsWorker) {
  constexpr int kCommits = 40;
  const ProjectPackage package = createPackage();
  testing::PlatformErrorCapture reported;
  {
    ProjectSessionManager manager(setup());
    std::shared_ptr<ProjectSession> session = blockingWait(manager.open(package));
    for (int i = 0; i < kCommits; ++i) {
      session->database().insertOnConflictUpdate(
          db::ProjectMetadataCompanion::insert(QStringLiteral("note-%1").arg(i), QString::number(i)));
    }
    testing::SyncProbe::Hold foldHeld(QStringLiteral("project.db"));
    async::launch(session->close());
    session.reset();
    // The close's fold of the log into the file waits on its worker.
    ASSERT_TRUE(waitUntil([&] { return foldHeld.waitForHeldFlush(std::chrono::milliseconds(0)); }));

    ProjectSessionManager next(setup());
    Reopening reopening;
    async::launch(openInto(next, package, &reopening));
    QTest::qWait(300);
    EXPECT_FALSE(reopening.done) << "the open went on beside the close";
    if (reopening.failure) ADD_FAILURE() << errorText(reopening.failure).toStdString();
    foldHeld.release();
    ASSERT_TRUE(waitUntil([&] { return reopening.done; }));
    if (reopening.failure) std::rethrow_exception(reopening.failure);
    ASSERT_NE(reopening.session, nullptr);
    EXPECT_EQ(reopening.session->database()
                  .query(QStringLiteral("SELECT count(*) FROM project_metadata WHERE key LIKE 'note-%'"))
                  .front()
                  .at(0)
                  .integer(),
              kCommits);
    blockingWait(reopening.session->close());
  }
  expectNoLocks(package);
  EXPECT_EQ(sqliteShell(package.databaseFile(),
                        QStringLiteral("SELECT count(*) FROM project_metadata WHERE key LIKE 'note-%';"))
                .trimmed(),
            QString::number(kCommits));
  EXPECT_FALSE(exists(package.databaseFile() + QStringLiteral("-wal")));
  EXPECT_EQ(reported.texts(), QStringList());
}

}  // namespace
}  // namespace zelk
