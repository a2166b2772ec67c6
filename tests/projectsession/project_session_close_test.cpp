// Closing a session while a command of its bus waits inside its transaction.
#include "core/async/completer.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "projectsession/session_fixture.h"
#include "support/sqlite_shell.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::sqliteShell;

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

}  // namespace
}  // namespace zelk
