/*
 * Exercises the command bus against a fake transaction coordinator, so the tests can compare what
 * was committed with what was announced. A command's own write and its bookkeeping write run in
 * one transaction; the command is stacked and its event goes out only when both succeed. The
 * fixture supplies the bus with its persist, undone, redone, publish and admit steps and shares
 * its database and history with it, which lets a test inspect them afterwards. Further tests cover
 * restored history, the command factory registry, stored status names and revision tracking
 * without the bus.
 */
#include "core/errors.h"
#include "project_store/commands/app_command.h"
#include "project_store/commands/command_bus.h"
#include "project_store/commands/command_event_bus.h"
#include "project_store/commands/command_history.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/commands/project_mutation_state.h"
#include "support/async/blocking_wait.h"
#include "support/commands/fake_transaction_coordinator.h"

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::FakeTransactionCoordinator;

// Writes its effect through the fake database, so a rolled-back step leaves
// no trace; can be told to fail after writing.
class RenameCommand final : public BaseCommand {
 public:
  RenameCommand(std::shared_ptr<FakeTransactionCoordinator> db, QString id)
      : BaseCommand(id, QStringLiteral("project-1"), QStringLiteral("Rename ") + id), m_db(std::move(db)) {}

  QString commandType() const override { return QStringLiteral("character.rename"); }
  Json payload() const override { return Json{{"id", id().toStdString()}}; }
  Json undoPayload() const override { return Json::object(); }

  QCoro::Task<void> execute() override { return apply(QStringLiteral("execute"), failExecute); }
  QCoro::Task<void> undo() override { return apply(QStringLiteral("undo"), failUndo); }

  bool failExecute = false;
  bool failUndo = false;
  int executions = 0;

 private:
  // Takes its text by value, so the coroutine frame owns it. The write comes before the throw so
  // that a failing run has something for the rollback to discard; throwing first would let the
  // failure tests pass without a rollback. Only runs of execute are counted, and a redo counts as
  // well because it calls execute again.
  QCoro::Task<void> apply(QString what, bool fail) {
    if (what == QStringLiteral("execute")) ++executions;
    m_db->write(what + QLatin1Char(' ') + id());
    if (fail) throw StateError(what + QStringLiteral(" failed"));
    co_return;
  }
  std::shared_ptr<FakeTransactionCoordinator> m_db;
};

QCoro::Task<void> bookkeeping(std::shared_ptr<FakeTransactionCoordinator> db, QString entry) {
  db->write(entry);
  co_return;
}

QString idOf(const std::shared_ptr<AppCommand>& command) {
  return std::static_pointer_cast<BaseCommand>(command)->id();
}

class CommandBusTest : public ::testing::Test {
 protected:
  CommandBusTest() : bus(history, db, steps()) {}

  CommandBus::Steps steps() {
    CommandBus::Steps steps;
    steps.persist = [this](auto command) { return bookkeeping(db, QStringLiteral("persist ") + idOf(command)); };
    steps.undone = [this](auto command) { return bookkeeping(db, QStringLiteral("undone ") + idOf(command)); };
    steps.redone = [this](auto command) { return bookkeeping(db, QStringLiteral("redone ") + idOf(command)); };
    // The event bus is called first: once closed it throws, and then nothing is added to
    // published.
    steps.publish = [this](const CommandEvent& event) {
      events.publish(ProjectMutationEvent{});
      published.push_back(commandEventTypeText(event.type) + QLatin1Char(' ') + idOf(event.command));
    };
    steps.admit = [this] { events.ensureOpen(); };
    return steps;
  }

  std::shared_ptr<RenameCommand> command(const QString& id) { return std::make_shared<RenameCommand>(db, id); }
  // Blocks until the command has finished and rethrows its failure. The returned pointer is the
  // same object the history holds, so tests can compare pointers or set a fail flag later.
  std::shared_ptr<RenameCommand> execute(const QString& id) {
    auto made = command(id);
    blockingWait(bus.execute(made));
    return made;
  }

  std::shared_ptr<FakeTransactionCoordinator> db = std::make_shared<FakeTransactionCoordinator>();
  std::shared_ptr<CommandHistory> history = std::make_shared<CommandHistory>();
  CommandEventBus events;
  QStringList published;
  // Stays the last member: members are initialised in declaration order, and the constructor hands
  // history and db to the bus, so both must exist by then.
  CommandBus bus;
};

TEST_F(CommandBusTest, ExecuteUndoAndRedoRunThroughOneTransactionEachAndAnnounceAfterCommit) {
  execute("a");
  execute("b");
  blockingWait(bus.undo());
  EXPECT_TRUE(bus.canRedo());
  EXPECT_EQ(idOf(history->undoCommand()), "a");
  blockingWait(bus.redo());
  EXPECT_EQ(idOf(history->undoCommand()), "b");
  EXPECT_FALSE(bus.canRedo());

  // Two executes, one undo and one redo make four transactions. Each commits two entries, the
  // command's write and then its bookkeeping; the redo runs execute again but records "redone"
  // instead of "persist".
  EXPECT_EQ(db->runs(), 4);
  EXPECT_EQ(db->committed(), (QStringList{"execute a", "persist a", "execute b", "persist b", "undo b", "undone b",
                                          "execute b", "redone b"}));
  EXPECT_EQ(published, (QStringList{"CommandEventType.commandExecuted a", "CommandEventType.commandExecuted b",
                                    "CommandEventType.commandUndone b", "CommandEventType.commandRedone b"}));

  // A new command after an undo drops what could have been redone.
  blockingWait(bus.undo());
  execute("c");
  EXPECT_FALSE(bus.canRedo());
  EXPECT_EQ(idOf(history->undoCommand()), "c");
}

// With 201 commands and room for 200, command 1 falls off the old end. The loop therefore sees 201
// down to 2, while undone runs from 0 to 199.
TEST_F(CommandBusTest, TheUndoStackKeepsTheNewest200) {
  for (int i = 1; i <= 201; ++i) execute(QString::number(i));
  int undone = 0;
  while (bus.canUndo()) {
    EXPECT_EQ(idOf(history->undoCommand()), QString::number(201 - undone));
    blockingWait(bus.undo());
    ++undone;
  }
  EXPECT_EQ(undone, 200);
  // The redo list is ordered by time of undoing: 201 was undone first and sits at the front, 2 was
  // undone last and is the next to redo.
  EXPECT_EQ(idOf(history->redoCommands().front()), "201");
  EXPECT_EQ(idOf(history->redoCommand()), "2");  // the first one can no longer be undone
}

TEST_F(CommandBusTest, UndoAndRedoOnEmptyStacksDoNothing) {
  blockingWait(bus.undo());
  blockingWait(bus.redo());
  EXPECT_EQ(db->runs(), 0);
  EXPECT_TRUE(published.isEmpty());
}

TEST_F(CommandBusTest, AFailedUndoStaysOnTopAndLeavesNoTrace) {
  execute("a");
  auto b = execute("b");
  blockingWait(bus.undo());  // b onto the redo stack
  auto a = std::static_pointer_cast<RenameCommand>(history->undoCommand());
  a->failUndo = true;
  const QStringList before = db->committed();
  published.clear();

  EXPECT_THROW(blockingWait(bus.undo()), StateError);
  EXPECT_EQ(history->undoCommand(), a);
  ASSERT_EQ(history->redoCommands().size(), 1u);
  EXPECT_EQ(history->redoCommand(), b);
  // The text "undo a" was written before the throw, so an unchanged list proves that the rollback
  // dropped it.
  EXPECT_EQ(db->committed(), before);
  EXPECT_EQ(db->rollbacks(), 1);
  EXPECT_TRUE(published.isEmpty());
}

TEST_F(CommandBusTest, AFailedExecuteOrBookkeepingStepIsNotStackedNorAnnounced) {
  execute("a");
  auto failing = command("b");
  failing->failExecute = true;
  EXPECT_THROW(blockingWait(bus.execute(failing)), StateError);

  auto refusedByBookkeeping = command("c");
  // Shares history and db with the fixture's bus, so a wrongly stacked or committed c would show
  // in the checks below. Here the command itself succeeds and the persist step throws; undone and
  // redone stay empty because only execute is called.
  CommandBus strict(history, db,
                    {.persist = [](auto) -> QCoro::Task<void> { throw StateError("Command project does not match"); },
                     .undone = {},
                     .redone = {},
                     .publish = [this](const CommandEvent&) { published.push_back("unexpected"); },
                     .admit = {}});
  EXPECT_THROW(blockingWait(strict.execute(refusedByBookkeeping)), StateError);

  EXPECT_EQ(idOf(history->undoCommand()), "a");
  EXPECT_EQ(db->committed(), (QStringList{"execute a", "persist a"}));
  EXPECT_EQ(published, QStringList{"CommandEventType.commandExecuted a"});
}

TEST_F(CommandBusTest, ACommandAfterTheEventBusClosedIsRefusedBeforeItsTransactionOpens) {
  execute("a");
  blockingWait(bus.undo());
  execute("b");
  events.close();

  auto late = command("late");
  try {
    blockingWait(bus.execute(late));
    ADD_FAILURE() << "no error";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "Command event bus is closed");
  }
  EXPECT_THROW(blockingWait(bus.undo()), StateError);
  // The three runs are execute a, undo a and execute b; the refused execute and undo added none.
  EXPECT_EQ(db->runs(), 3);
  EXPECT_EQ(late->executions, 0);
  EXPECT_EQ(idOf(history->undoCommand()), "b");
  EXPECT_THROW(events.publish(ProjectMutationEvent{}), StateError);
}

// Applied commands are given oldest first, so the cut to 200 keeps 51 to 250. Undone commands are
// given in the order they were undone, so the last one, u1, is the next to redo.
TEST(CommandHistory, RestoredStacksKeepTheNewestAppliedAndTheUndoneOrder) {
  auto db = std::make_shared<FakeTransactionCoordinator>();
  std::vector<std::shared_ptr<AppCommand>> applied;
  for (int i = 1; i <= 250; ++i) applied.push_back(std::make_shared<RenameCommand>(db, QString::number(i)));
  CommandHistory history;
  history.restoreApplied(applied);
  history.restoreUndone({std::make_shared<RenameCommand>(db, "u2"), std::make_shared<RenameCommand>(db, "u1")});
  EXPECT_EQ(idOf(history.undoCommand()), "250");
  EXPECT_EQ(idOf(history.redoCommand()), "u1");

  int count = 0;
  while (history.canUndo()) {
    blockingWait(db->run([&] { return history.undo([](auto) -> QCoro::Task<void> { co_return; }); }));
    ++count;
  }
  EXPECT_EQ(count, 200);
  EXPECT_EQ(idOf(history.redoCommands().front()), "u2");
  // Two restored plus 200 newly undone commands: the limit on the undo side does not trim this
  // list.
  EXPECT_EQ(history.redoCommands().size(), 202u);
}

TEST(CommandTypeRegistry, RegistersByExactTypeAndRefusesBlankTypes) {
  CommandTypeRegistry registry;
  auto db = std::make_shared<FakeTransactionCoordinator>();
  auto factory = [db](const QString& prefix) {
    return [db, prefix](const CommandHistoryRecord& record) {
      return std::make_shared<RenameCommand>(db, prefix + record.id);
    };
  };
  registry.registerType("character.rename", factory("first:"));
  // A second registration for the same type replaces the first, which is why the record below
  // comes back as "second:r1".
  registry.registerType("character.rename", factory("second:"));

  CommandHistoryRecord record{"r1", "project-1", "character.rename", "Rename", Json::object(),
                              CommandHistoryStatus::applied};
  EXPECT_EQ(idOf(registry.tryCreate(record)), "second:r1");
  record.commandType = "Character.Rename";
  // The lookup is case-sensitive, and an unknown type yields null rather than an exception.
  EXPECT_EQ(registry.tryCreate(record), nullptr);

  try {
    registry.registerType("   ", factory(""));
    ADD_FAILURE() << "no error";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.message(), "Invalid argument (type): must not be empty: \"   \"");
  }
}

TEST(CommandTypes, TextFormsAndStoredNames) {
  EXPECT_EQ(commandEventTypeText(CommandEventType::commandRedone), "CommandEventType.commandRedone");
  const std::vector<std::pair<CommandHistoryStatus, QString>> statuses = {
      {CommandHistoryStatus::applied, "applied"},
      {CommandHistoryStatus::undone, "undone"},
      {CommandHistoryStatus::abandoned, "abandoned"}};
  for (const auto& [status, name] : statuses) {
    EXPECT_EQ(commandHistoryStatusName(status), name);
    EXPECT_EQ(commandHistoryStatusText(status), "CommandHistoryStatus." + name);
    EXPECT_EQ(commandHistoryStatusFromName(name), status);
  }
  EXPECT_EQ(commandHistoryStatusFromName("Applied"), std::nullopt);
}

TEST(ProjectMutationState, DerivationsTrackUnsavedChanges) {
  const ProjectMutationState opened(4, 4);
  EXPECT_FALSE(opened.hasUnsavedChanges());
  // Each derivation returns a new state: two mutations take the revision from 4 to 6 while the
  // saved revision stays at 4, and saved() then raises it to 6.
  const auto changed = opened.mutated().mutated();
  EXPECT_EQ(changed.revision(), 6);
  EXPECT_EQ(changed.savedRevision(), 4);
  EXPECT_TRUE(changed.hasUnsavedChanges());
  const auto saved = changed.saved();
  EXPECT_EQ(saved.savedRevision(), 6);
  EXPECT_FALSE(saved.hasUnsavedChanges());
}

}  // namespace
}  // namespace zelk
