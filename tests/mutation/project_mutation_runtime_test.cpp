/*
 * Runs commands, undo and redo through the project mutation runtime on a real SQLite file and
 * checks that the file, the in-memory stacks and the announced state agree. The fixture creates a
 * new database in a temporary directory, registers a factory for a small test command and opens
 * the runtime. A step goes from the bus into a transaction that changes a metadata row, a history
 * row and the stored sequence, and is announced once that has committed. Tests then call `reopen`,
 * which rebuilds the stacks from the stored rows through the factory. Other cases make a step
 * fail, wait, overlap or meet damaged rows.
 */
#include "core/async/completer.h"
#include "core/errors.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/project_metadata.h"
#include "project_store/commands/app_command.h"
#include "project_store/commands/command_bus.h"
#include "project_store/commands/command_event_bus.h"
#include "project_store/commands/command_history.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/command_history_repository.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "support/async/blocking_wait.h"
#include "support/fold_write_hold.h"
#include "support/platform_error_capture.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::sqliteShell;

const QString kProject = QStringLiteral("project-1");

// A missing row gives nullopt and a row with empty text gives "". The tests rely on the
// difference: a note whose first write was rolled back reads nullopt, while one that was written
// and then undone reads "".
std::optional<QString> readMetadata(ProjectDatabase& database, const QString& key) {
  const auto row = database.selectOne<db::ProjectMetadataTable>({.where = db::ProjectMetadataTable::key.equals(key)});
  if (!row) return std::nullopt;
  return row->value();
}

// Sets the metadata row "note:<name>" and puts the previous value back on
// undo; everything it needs to be rebuilt is in its payload.
class SetNoteCommand final : public BaseCommand {
 public:
  // `note` is still intact when the label is built from it, because the base class is initialised
  // before the members and the move into m_note comes later. The database pointer is not owned, so
  // the database has to outlive the command.
  SetNoteCommand(ProjectDatabase* database, QString id, QString projectId, QString note, QString from, QString to)
      : BaseCommand(std::move(id), std::move(projectId), QStringLiteral("Set ") + note),
        m_database(database),
        m_note(std::move(note)),
        m_from(std::move(from)),
        m_to(std::move(to)) {}

  // Must equal the key that SetUp registers. Stored rows are matched to a factory by this text,
  // and a row with no matching factory is skipped on opening.
  QString commandType() const override { return QStringLiteral("note.set"); }
  // The factory in SetUp reads these three keys back. The old value is part of the payload so that
  // a command rebuilt after reopening can be undone as well as redone.
  Json payload() const override { return Json{{"note", toStd(m_note)}, {"from", toStd(m_from)}, {"to", toStd(m_to)}}; }
  // The factory does not use this; a rebuilt command takes its old value from "from" in the
  // payload. It still has to be a JSON object, since a stored '3' here makes the whole row
  // impossible to restore.
  Json undoPayload() const override { return Json{{"value", toStd(m_from)}}; }

  QCoro::Task<void> execute() override { return write(m_to, failExecute); }
  QCoro::Task<void> undo() override { return write(m_from, failUndo); }

  // The two flags and the gate are not in the payload, so a command rebuilt from its row neither
  // fails on purpose nor waits.
  bool failExecute = false;
  bool failUndo = false;
  // When set, execute waits for it after writing.
  std::optional<SharedFuture<void>> gate;

 private:
  // `value` is passed by value so that it lives in the coroutine's own frame and is still there
  // after the wait on the gate.
  QCoro::Task<void> write(QString value, bool fail) {
    // Written before the wait and the throw: a waiting command then already has a change in its
    // open transaction, and a failing one leaves something that only a rollback can remove.
    // Undoing a first write stores the empty old value; it does not delete the row.
    m_database->insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(QStringLiteral("note:") + m_note, value));
    // The comparison keeps undo from waiting on the gate, as long as the old and new values
    // differ.
    if (gate && value == m_to) co_await *gate;
    if (fail) throw StateError(QStringLiteral("note failed"));
  }

  ProjectDatabase* m_database;
  QString m_note;
  QString m_from;
  QString m_to;
};

// Keeps the order of the stack, bottom first, so the last id is the command that the next undo or
// redo takes. The cast holds because the commands on these stacks are SetNoteCommand objects,
// which derive from BaseCommand.
QStringList idsOf(const std::vector<std::shared_ptr<AppCommand>>& commands) {
  QStringList ids;
  for (const auto& command : commands) ids << std::static_pointer_cast<BaseCommand>(command)->id();
  return ids;
}

// Owns the file, the open database and the runtime on top of it. The file outlives `close`, so a
// test can close, change rows through `sqliteShell`, and see what the runtime makes of them at the
// next `reopen`.
class MutationRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    createProjectDatabase(path);
    // The factory asks for `database.get()` when it is called, not when it is registered. One
    // registration therefore serves each database object that `reopen` creates.
    registry.registerType(QStringLiteral("note.set"), [this](const CommandHistoryRecord& record) {
      // `at` throws on a missing key and `get` throws on a value that is not a string. The tests
      // with damaged payloads depend on these throws to make a row impossible to rebuild.
      const Json& p = record.payload;
      return std::make_shared<SetNoteCommand>(
          database.get(), record.id, record.projectId, toQString(p.at("note").get<std::string>()),
          toQString(p.at("from").get<std::string>()), toQString(p.at("to").get<std::string>()));
    });
    // Comes after the registration, because opening the runtime already rebuilds the stacks and
    // needs the factory for that.
    reopen();
  }

  void TearDown() override { close(); }

  // Works from the top down: the runtime is disposed and dropped while its database is still open,
  // then the database is closed. The null checks let it run on the first `reopen`, before anything
  // is open, and twice in a row.
  void close() {
    if (runtime) blockingWait(runtime->dispose());
    runtime.reset();
    if (database) database->close();
    database.reset();
  }

  void reopen(bool readOnly = false) {
    close();
    // Assigned before the runtime is opened, since the factory reads this member while the stacks
    // are being rebuilt.
    database = openProjectDatabase(path);
    runtime = blockingWait(ProjectMutationRuntime::open(*database, kProject, readOnly, registry));
    // Listening starts after opening, so nothing from the opening itself lands in `events`. The
    // recorded depth tells whether a transaction was still open at the announcement: 1 is inside
    // it, 0 after it.
    subscription = runtime->eventBus().stream().listen([this](const ProjectMutationEvent&) {
      events << QStringLiteral("event at depth %1").arg(database->transactionDepth());
    });
    // The two numbers are the current and the saved revision, so "state 2/0" means two steps made
    // and none of them saved.
    stateSubscription = runtime->observableState().listen([this](const ProjectMutationState& state) {
      events << QStringLiteral("state %1/%2 at depth %3")
                    .arg(state.revision())
                    .arg(state.savedRevision())
                    .arg(database->transactionDepth());
    });
  }

  // The old value is read here, when the command is built, and not when it runs. The id comes from
  // the note and the new value, such as "note.set:x:1", and ids are the primary key of the history
  // table, so one test cannot record the same pair twice.
  std::shared_ptr<SetNoteCommand> command(const QString& note, const QString& to, QString projectId = kProject) {
    const QString from = readMetadata(*database, QStringLiteral("note:") + note).value_or(QString());
    return std::make_shared<SetNoteCommand>(database.get(), QStringLiteral("note.set:%1:%2").arg(note, to), projectId,
                                            note, from, to);
  }
  void execute(const QString& note, const QString& to) { blockingWait(runtime->bus().execute(command(note, to))); }

  // Reads the file by its path instead of asking the runtime, so it shows what was really stored.
  QString rows() {
    return sqliteShell(path, QStringLiteral("SELECT id, project_id, command_type, label, payload, undo_payload, "
                                            "sequence, source, status FROM command_history_entries ORDER BY sequence"));
  }
  // Joins the rows into one line, for example "note.set:x:1|1|applied note.set:y:2|2|undone",
  // ordered by sequence.
  QString statuses() {
    return sqliteShell(path,
                       QStringLiteral("SELECT id, sequence, status FROM command_history_entries ORDER BY sequence"))
        .trimmed()
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
  }
  std::optional<QString> note(const QString& name) { return readMetadata(*database, QStringLiteral("note:") + name); }
  std::optional<QString> sequence() { return readMetadata(*database, ProjectMutationRuntime::kMutationSequenceKey); }
  QStringList undoIds() { return idsOf(runtime->history().undoCommands()); }
  QStringList redoIds() { return idsOf(runtime->history().redoCommands()); }

  QTemporaryDir dir;
  // Initialised from `dir`, so `dir` has to stay declared above it.
  QString path = dir.path() + QStringLiteral("/database/project.db");
  std::unique_ptr<ProjectDatabase> database;
  CommandTypeRegistry registry;
  std::unique_ptr<ProjectMutationRuntime> runtime;
  StreamSubscription subscription;
  StreamSubscription stateSubscription;
  QStringList events;
};

TEST_F(MutationRuntimeTest, CommandsRecordTheirRowsAndTheStacksSurviveReopening) {
  execute(QStringLiteral("x"), QStringLiteral("one"));
  execute(QStringLiteral("y"), QStringLiteral("two"));
  blockingWait(runtime->bus().undo());

  // A row keeps the sequence of its first execution; undo changes its status and leaves that
  // number alone.
  EXPECT_EQ(rows(),
            "note.set:x:one|project-1|note.set|Set x|{\"note\":\"x\",\"from\":\"\",\"to\":\"one\"}|{\"value\":\"\"}|1|"
            "user|applied\n"
            "note.set:y:two|project-1|note.set|Set y|{\"note\":\"y\",\"from\":\"\",\"to\":\"two\"}|{\"value\":\"\"}|2|"
            "user|undone\n");
  // Two executions and one undo make three steps. An undo raises the sequence like a command does,
  // it never lowers it.
  EXPECT_EQ(sequence(), "3");
  EXPECT_EQ(note("x"), "one");
  // Empty and not nullopt: the undo wrote back the old value, which for a new note is the empty
  // string.
  EXPECT_EQ(note("y"), "");
  EXPECT_EQ(runtime->state().revision(), 3);
  EXPECT_TRUE(runtime->state().hasUnsavedChanges());

  reopen();
  EXPECT_EQ(undoIds(), QStringList{"note.set:x:one"});
  EXPECT_EQ(redoIds(), QStringList{"note.set:y:two"});
  // Never saved: the stored revision counts as saved.
  EXPECT_EQ(runtime->state().revision(), 3);
  // The revision is 3 and no saved revision is stored, so 3 is taken for both and nothing counts
  // as unsaved. Before reopening the same steps did count as unsaved.
  EXPECT_FALSE(runtime->state().hasUnsavedChanges());

  // The rebuilt command redoes through the same path.
  blockingWait(runtime->bus().redo());
  EXPECT_EQ(note("y"), "two");
  EXPECT_EQ(statuses(), "note.set:x:one|1|applied note.set:y:two|2|applied");
  // The redo is step four, while the row of y goes back to applied under its old sequence 2.
  EXPECT_EQ(sequence(), "4");
}

TEST_F(MutationRuntimeTest, ANewCommandAbandonsTheUndoneOnesForGood) {
  execute(QStringLiteral("x"), QStringLiteral("1"));
  execute(QStringLiteral("y"), QStringLiteral("2"));
  execute(QStringLiteral("z"), QStringLiteral("3"));
  blockingWait(runtime->bus().undo());
  blockingWait(runtime->bus().undo());

  // The redo stack comes back in the order it was left: y, undone last, on top.
  reopen();
  EXPECT_EQ(redoIds(), (QStringList{"note.set:z:3", "note.set:y:2"}));

  execute(QStringLiteral("w"), QStringLiteral("4"));
  // w gets 6 because x, y and z took 1 to 3 and the two undos took 4 and 5. The rows of y and z
  // stay in the table as abandoned; they are not deleted.
  EXPECT_EQ(statuses(),
            "note.set:x:1|1|applied note.set:y:2|2|abandoned note.set:z:3|3|abandoned note.set:w:4|6|applied");
  reopen();
  EXPECT_EQ(undoIds(), (QStringList{"note.set:x:1", "note.set:w:4"}));
  EXPECT_FALSE(runtime->canRedo());
}

// Undone rows that never reached the redo stack (a type without a factory at
// the time) can no more be redone after a new command than those that did.
TEST_F(MutationRuntimeTest, ANewCommandAbandonsEveryUndoneRowOfTheProject) {
  close();
  // Stored straight into the file so that 'gone' has a type no factory knows. 'elsewhere' belongs
  // to another project and must stay undone, which shows that the abandoning is limited to the
  // runtime's own project. The stored sequence 3 makes the next command number 4.
  sqliteShell(path, "INSERT INTO command_history_entries (id, project_id, command_type, label, payload, sequence, "
                    "status) VALUES "
                    "('a', 'project-1', 'note.set', 'L', '{\"note\":\"a\",\"from\":\"\",\"to\":\"1\"}', 1, 'applied'), "
                    "('gone', 'project-1', 'plugin.gone', 'L', '{}', 2, 'undone'), "
                    "('elsewhere', 'project-2', 'note.set', 'L', '{}', 3, 'undone'); "
                    "INSERT INTO project_metadata VALUES ('mutationSequence', '3')");
  reopen();
  EXPECT_TRUE(redoIds().isEmpty());
  execute(QStringLiteral("x"), QStringLiteral("1"));
  EXPECT_EQ(statuses(), "a|1|applied gone|2|abandoned elsewhere|3|undone note.set:x:1|4|applied");

  // Once the type is back, the row still cannot come back on top of later commands.
  registry.registerType(QStringLiteral("plugin.gone"), [this](const CommandHistoryRecord& record) {
    return std::make_shared<SetNoteCommand>(database.get(), record.id, record.projectId, QStringLiteral("g"),
                                            QString(), QString());
  });
  reopen();
  EXPECT_EQ(undoIds(), (QStringList{"a", "note.set:x:1"}));
  EXPECT_TRUE(redoIds().isEmpty());
}

TEST_F(MutationRuntimeTest, StoredSequencesGiveTheOpeningState) {
  struct Case {
    std::optional<QString> revision;
    std::optional<QString> saved;
    std::int64_t expectedRevision;
    std::int64_t expectedSaved;
  };
  // Text that is not a whole number is treated as absent. "seven" as the revision gives 0, while
  // "" or "5.0" as the saved revision falls back to the current one, here 7.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, 0, 0}, {"7", std::nullopt, 7, 7}, {"7", "5", 7, 5},
      {"seven", "5", 0, 5},               {"7", "", 7, 7},           {"7", "5.0", 7, 7},
  };
  for (const Case& c : cases) {
    close();
    // The pattern starts with % in place of the first letter so that it clears both
    // 'mutationSequence' and 'savedMutationSequence'. Rows left from the round before would
    // otherwise clash with the inserts or pass for missing ones.
    sqliteShell(path, "DELETE FROM project_metadata WHERE key LIKE '%utationSequence'");
    if (c.revision) {
      sqliteShell(path, "INSERT INTO project_metadata VALUES ('mutationSequence', '" + *c.revision + "')");
    }
    if (c.saved) sqliteShell(path, "INSERT INTO project_metadata VALUES ('savedMutationSequence', '" + *c.saved + "')");
    reopen();
    EXPECT_EQ(runtime->state().revision(), c.expectedRevision) << c.revision.value_or("none").toStdString();
    EXPECT_EQ(runtime->state().savedRevision(), c.expectedSaved) << c.saved.value_or("none").toStdString();
  }
}

TEST_F(MutationRuntimeTest, SavingMarksTheCurrentRevisionAcrossReopening) {
  execute(QStringLiteral("x"), QStringLiteral("1"));
  execute(QStringLiteral("x"), QStringLiteral("2"));
  events.clear();
  blockingWait(runtime->markSaved());
  // Saving announces the state once, outside any transaction, and does not raise the revision: it
  // moves from 2/0 to 2/2.
  EXPECT_EQ(events, QStringList{"state 2/2 at depth 0"});
  EXPECT_EQ(readMetadata(*database, ProjectMutationRuntime::kSavedMutationSequenceKey), "2");

  reopen();
  EXPECT_FALSE(runtime->state().hasUnsavedChanges());
  blockingWait(runtime->bus().undo());
  reopen();
  // The undo made step 3 after the save at 2, so the project reopens with unsaved changes even
  // though the undo went back to older content.
  EXPECT_EQ(runtime->state().revision(), 3);
  EXPECT_EQ(runtime->state().savedRevision(), 2);
}

// The save status says saved once the saved revision survives a power cut:
// its commit returns at once, the state follows the flush of the log.
TEST_F(MutationRuntimeTest, SavedIsSaidOnlyOnceTheSaveIsOnTheDisk) {
  execute(QStringLiteral("x"), QStringLiteral("1"));
  // The hold is placed after the command has run and before the save begins, so the save is what
  // meets it. The name is that of SQLite's write-ahead log, which lies beside the database file.
  testing::SyncProbe::Hold hold(QStringLiteral("project.db-wal"));
  const testing::LateRelease release(hold);
  QCoro::Task<void> saving = runtime->markSaved();
  // markSaved has handed back its task here and the flush is still held, so the commit did not
  // wait for it. The next check shows that the state does wait.
  EXPECT_FALSE(release.released()) << "the save's commit waited for its flush";
  EXPECT_TRUE(runtime->state().hasUnsavedChanges());
  blockingWait(std::move(saving));
  EXPECT_TRUE(release.released());
  EXPECT_FALSE(runtime->state().hasUnsavedChanges());
}

// Saved, clicked while the app's fold writes into the log (the write that
// begins its next round flushes on a slow disk): the save waits without
// holding the window's thread, and lands once that write has ended.
TEST_F(MutationRuntimeTest, ASaveBesideTheFoldsWriteWaitsWithoutHoldingItsThread) {
  execute(QStringLiteral("x"), QStringLiteral("1"));
  testing::FoldWriteHold fold(*database);
  QCoro::Task<void> saving = runtime->markSaved();
  // If markSaved had waited on its own thread, it could not have returned before the other write
  // ended and the hold would already be over.
  EXPECT_TRUE(fold.holding()) << "the save's write held its thread until the fold's write ended";
  EXPECT_TRUE(runtime->state().hasUnsavedChanges());
  fold.release();
  blockingWait(std::move(saving));
  EXPECT_FALSE(runtime->state().hasUnsavedChanges());
  EXPECT_EQ(readMetadata(*database, ProjectMutationRuntime::kSavedMutationSequenceKey), "1");
}

TEST_F(MutationRuntimeTest, ChangesAreAnnouncedAfterTheCommitAndTheStateFollowsEachStep) {
  execute(QStringLiteral("x"), QStringLiteral("1"));
  blockingWait(runtime->bus().undo());
  blockingWait(runtime->bus().redo());
  // The state is replaced inside the transaction and told again after the
  // event; the event itself comes only after the commit.
  EXPECT_EQ(events, (QStringList{"state 1/0 at depth 1", "event at depth 0", "state 1/0 at depth 0",
                                 "state 2/0 at depth 1", "event at depth 0", "state 2/0 at depth 0",
                                 "state 3/0 at depth 1", "event at depth 0", "state 3/0 at depth 0"}));
}

TEST_F(MutationRuntimeTest, AFailedCommandLeavesNoRowNoEffectAndNoStackChange) {
  execute(QStringLiteral("x"), QStringLiteral("1"));
  blockingWait(runtime->bus().undo());  // something on the redo stack that a success would abandon

  // The three cases are refused at different points: by the command after its write, by a mismatch
  // of the project id, and by the read-only session. The checks after them are the same, since
  // none may leave a trace.
  struct Case {
    const char* name;
    bool readOnly;
    bool failExecute;
    QString projectId;
    QString message;
  };
  const std::vector<Case> cases = {
      {"execute throws", false, true, kProject, "note failed"},
      {"other project", false, false, "project-2", "Command project does not match active project"},
      {"read-only", true, false, kProject, "Read-only project sessions cannot execute mutations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from stacks rebuilt from the file, so they also show that the case before
    // stored nothing. The events are cleared afterwards to count just those of the failing
    // command.
    reopen(c.readOnly);
    events.clear();
    auto failing = command(QStringLiteral("y"), QStringLiteral("2"), c.projectId);
    failing->failExecute = c.failExecute;
    try {
      blockingWait(runtime->bus().execute(failing));
      ADD_FAILURE() << "no error";
    } catch (const StateError& error) {
      EXPECT_EQ(error.message(), c.message);
    }
    EXPECT_EQ(statuses(), "note.set:x:1|1|undone");
    EXPECT_EQ(note("y"), std::nullopt);
    // Still 2, for the execution and the undo of x. The failed command used up no number.
    EXPECT_EQ(sequence(), "2");
    EXPECT_EQ(runtime->state().revision(), 2);
    EXPECT_EQ(redoIds(), QStringList{"note.set:x:1"});
    EXPECT_FALSE(runtime->canUndo());
    // Not even a state change from inside the transaction is recorded, so the failure comes before
    // the state is replaced. A failing commit differs: there the state has already moved and must
    // be put back.
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
  }
}

TEST_F(MutationRuntimeTest, AFailedUndoKeepsTheCommandAppliedAndOnTop) {
  auto first = command(QStringLiteral("x"), QStringLiteral("1"));
  first->failUndo = true;
  blockingWait(runtime->bus().execute(first));
  EXPECT_THROW(blockingWait(runtime->bus().undo()), StateError);
  EXPECT_EQ(statuses(), "note.set:x:1|1|applied");
  // The undo had already written the empty old value when it threw, so reading "1" here shows that
  // the rollback took that write back.
  EXPECT_EQ(note("x"), "1");
  EXPECT_EQ(sequence(), "1");
  EXPECT_EQ(runtime->state().revision(), 1);
  EXPECT_EQ(undoIds(), QStringList{"note.set:x:1"});
  EXPECT_FALSE(runtime->canRedo());
}

TEST_F(MutationRuntimeTest, AFailedCommitPutsStacksAndStateBack) {
  execute(QStringLiteral("x"), QStringLiteral("1"));
  blockingWait(runtime->bus().undo());
  events.clear();
  {
    // A writer in another connection keeps the file from being written at
    // the commit (a reader would not: the open database lets readers and one
    // writer through together). The commit gives up after SQLite's busy
    // wait, which this connection shortens: the wait's length is not what is
    // tested here.
    database->execute(QStringLiteral("PRAGMA busy_timeout = 50"));
    sql::Database reader(path);
    // IMMEDIATE takes SQLite's write lock at once, without writing anything. The ROLLBACK below
    // just lets go of it.
    reader.execute(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_ANY_THROW(blockingWait(runtime->bus().execute(command(QStringLiteral("y"), QStringLiteral("2")))));
    EXPECT_ANY_THROW(blockingWait(runtime->bus().redo()));
    reader.execute(QStringLiteral("ROLLBACK"));
  }
  EXPECT_EQ(runtime->state().revision(), 2);
  EXPECT_EQ(redoIds(), QStringList{"note.set:x:1"});
  EXPECT_FALSE(runtime->canUndo());
  // State announcements from inside the transaction may well be in the list, as the state is
  // replaced before the commit. The event must not be, since nothing was committed.
  EXPECT_FALSE(events.contains("event at depth 0"));

  // A save made now stores a revision the stored sequence agrees with.
  blockingWait(runtime->markSaved());
  reopen();
  EXPECT_FALSE(runtime->state().hasUnsavedChanges());
  EXPECT_EQ(statuses(), "note.set:x:1|1|undone");
  EXPECT_EQ(redoIds(), QStringList{"note.set:x:1"});
}

// A watcher that fails once the change has committed cannot make the change
// undone: the stacks, the state and the event follow the database.
TEST_F(MutationRuntimeTest, AWatcherFailingAfterTheCommitLeavesTheStepDone) {
  const sql::TableSubscription failing =
      database->watchTables({QStringLiteral("command_history_entries")},
                            [](const auto&) { throw StateError(QStringLiteral("watcher failed")); });
  testing::PlatformErrorCapture reported;

  execute(QStringLiteral("x"), QStringLiteral("1"));
  blockingWait(runtime->bus().undo());
  EXPECT_EQ(statuses(), "note.set:x:1|1|undone");
  EXPECT_EQ(redoIds(), QStringList{"note.set:x:1"});
  EXPECT_FALSE(runtime->canUndo());
  EXPECT_EQ(runtime->state().revision(), 2);
  EXPECT_EQ(sequence(), "2");
  // One event for the execution and one for the undo, although the watcher threw at both. The
  // filter drops the "state" entries, which do not contain the word.
  EXPECT_EQ(events.filter("event").size(), 2);
  EXPECT_EQ(reported.texts(), (QStringList{"StateError: watcher failed", "StateError: watcher failed"}));
}

TEST_F(MutationRuntimeTest, OverlappingCommandsRunTheirTransactionsOneAfterAnother) {
  Completer<void> firstGate;
  Completer<void> secondGate;
  auto first = command(QStringLiteral("x"), QStringLiteral("1"));
  first->gate = firstGate.future();
  auto second = command(QStringLiteral("y"), QStringLiteral("2"));
  second->gate = secondGate.future();
  QCoro::Task<void> firstRun = runtime->bus().execute(first);
  QCoro::Task<void> secondRun = runtime->bus().execute(second);
  drainEvents();
  // The first command has written and is waiting at its gate with its transaction open. The second
  // has been started too, and must not have written y yet.
  EXPECT_EQ(database->transactionDepth(), 1);
  EXPECT_EQ(note("y"), std::nullopt);  // waits for the first transaction

  firstGate.complete();
  // Opening the second gate early means that the second command does not stop there once its turn
  // comes.
  secondGate.complete();
  blockingWait(std::move(firstRun));
  blockingWait(std::move(secondRun));
  EXPECT_EQ(statuses(), "note.set:x:1|1|applied note.set:y:2|2|applied");
  EXPECT_EQ(undoIds(), (QStringList{"note.set:x:1", "note.set:y:2"}));
  EXPECT_EQ(database->transactionDepth(), 0);
}

// While a command waits inside its transaction, the rest of the app goes on
// writing (a favourite, a poster edit, a save). Those writes were reported as
// done; the command failing afterwards must not take them back with it.
TEST_F(MutationRuntimeTest, OtherWritersKeepTheirWritesWhileACommandWaitsInItsTransaction) {
  for (const bool commandFails : {true, false}) {
    SCOPED_TRACE(commandFails ? "the command fails" : "the command succeeds");
    close();
    // Each round needs a new file, because the ids and the sequence of the first round would clash
    // with those of the second.
    QFile::remove(path);
    createProjectDatabase(path);
    sqliteShell(path, "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                      "VALUES ('w1', 'project-1', 'Coat', 'wardrobe', 0, 0); "
                      "INSERT INTO wardrobes (asset_id, project_id, name) VALUES ('w1', 'project-1', 'Coat')");
    reopen();
    execute(QStringLiteral("x"), QStringLiteral("1"));

    Completer<void> gate;
    auto waiting = command(QStringLiteral("y"), QStringLiteral("2"));
    waiting->gate = gate.future();
    waiting->failExecute = commandFails;
    QCoro::Task<void> running = runtime->bus().execute(waiting);
    drainEvents();
    ASSERT_EQ(database->transactionDepth(), 1);

    // These three writes happen while the command's transaction is open. They have to be stored
    // apart from it, or the failing round would roll them back along with the note.
    EXPECT_EQ(database->assetDao().setFavorite(QStringLiteral("w1"), true), 1);
    database->wardrobeDao().updatePosterFields(QStringLiteral("w1"), {.name = QStringLiteral("Cloak")},
                                               DateTime::fromSecondsSinceEpoch(50));
    blockingWait(runtime->markSaved());

    gate.complete();
    if (commandFails) {
      EXPECT_THROW(blockingWait(std::move(running)), StateError);
    } else {
      blockingWait(std::move(running));
    }
    // The same in both rounds: favourite set, and the new name and the time 50 on the asset, with
    // the name on the wardrobe row as well.
    EXPECT_EQ(sqliteShell(path, "SELECT a.name, a.favorite, a.updated_at, w.name FROM assets a "
                                "JOIN wardrobes w ON w.asset_id = a.id"),
              "Cloak|1|50|Cloak\n");
    EXPECT_EQ(note("y"), commandFails ? std::nullopt : std::optional<QString>("2"));
    // The save was made while the second command was still waiting, so it recorded revision 1. The
    // sequence becomes 2 only if that command succeeds, which leaves one unsaved step.
    EXPECT_EQ(readMetadata(*database, ProjectMutationRuntime::kSavedMutationSequenceKey), "1");
    EXPECT_EQ(sequence(), commandFails ? "1" : "2");
    // Saved before the command's change, so only a change that stayed is unsaved.
    EXPECT_EQ(runtime->state().hasUnsavedChanges(), !commandFails);
    reopen();
    EXPECT_EQ(runtime->state().hasUnsavedChanges(), !commandFails);
  }
}

TEST_F(MutationRuntimeTest, TheReopenedUndoStackHoldsTheNewest200) {
  CommandHistoryRepository repository(*database);
  // The rows are recorded without running any command, and one transaction around the loop makes
  // them a single commit.
  database->transaction([&] {
    for (int i = 1; i <= 250; ++i) {
      blockingWait(repository.record({QStringLiteral("note.set:x:%1").arg(i), kProject, QStringLiteral("note.set"),
                                      QStringLiteral("Set x"), Json{{"note", "x"}, {"from", ""}, {"to", "v"}},
                                      Json::object(), i, QStringLiteral("user")}));
    }
  });
  reopen();
  const QStringList ids = undoIds();
  ASSERT_EQ(ids.size(), 200);
  // The ids run from oldest to newest. Of 250 rows the newest 200 are kept, so the first is 250 -
  // 200 + 1 = 51.
  EXPECT_EQ(ids.front(), "note.set:x:51");
  EXPECT_EQ(ids.back(), "note.set:x:250");
}

TEST_F(MutationRuntimeTest, TheUndoStackSkipsRowsNobodyCanRebuildAcrossLongHistory) {
  CommandHistoryRepository repository(*database);
  database->transaction([&] {
    for (int i = 1; i <= 400; ++i) {
      const bool gone = i > 300;  // the newest rows belong to a plugin that is no longer there
      blockingWait(repository.record({QStringLiteral("%1:%2").arg(gone ? "plugin.gone" : "note.set").arg(i), kProject,
                                      gone ? QStringLiteral("plugin.gone") : QStringLiteral("note.set"),
                                      QStringLiteral("Set x"), Json{{"note", "x"}, {"from", ""}, {"to", "v"}},
                                      Json::object(), i, QStringLiteral("user")}));
    }
  });
  reopen();
  const QStringList ids = undoIds();
  ASSERT_EQ(ids.size(), 200);
  // Rows 301 to 400 are passed over, and the 200 are counted among those that can be rebuilt: 101
  // to 300. If skipped rows counted towards the limit, just 201 to 300 would be left.
  EXPECT_EQ(ids.front(), "note.set:101");
  EXPECT_EQ(ids.back(), "note.set:300");
}

TEST_F(MutationRuntimeTest, StoredRowsAreRestoredOnlyWhereTheyCanBe) {
  // `undoPayload` goes into the statement without quotes, so that a caller can pass NULL; a JSON
  // text has to bring its own quotes, as in "'{}'".
  auto insert = [&](const QString& id, const QString& type, const QString& payload, const QString& undoPayload,
                    int sequence, const QString& status) {
    sqliteShell(path, QStringLiteral("INSERT INTO command_history_entries (id, project_id, command_type, label, "
                                     "payload, undo_payload, sequence, status) VALUES ('%1', 'project-1', '%2', 'L', "
                                     "'%3', %4, %5, '%6')")
                          .arg(id, type, payload, undoPayload)
                          .arg(sequence)
                          .arg(status));
  };
  const QString good = QStringLiteral(R"({"note":"x","from":"","to":"v"})");
  close();
  insert("a", "note.set", good, "NULL", 1, "applied");
  insert("b", "plugin.gone", good, "NULL", 2, "applied");    // no factory
  insert("c", "plugin.gone", "{", "NULL", 3, "undone");      // no factory, unreadable
  insert("d", "note.set", "[1]", "NULL", 4, "abandoned");    // never used
  insert("e", "note.set", good, "'{}'", 5, "Applied");       // unknown status: applied
  insert("f", "note.set", good, "NULL", 6, "undone");
  sqliteShell(path, "INSERT INTO command_history_entries (id, project_id, command_type, label, payload, sequence) "
                    "VALUES ('other', 'project-2', 'note.set', 'L', '{}', 7)");
  reopen();
  // b and c are passed over for want of a factory, which means the unreadable payload of c does no
  // harm. The row of project-2 is left out although its type is known.
  EXPECT_EQ(undoIds(), (QStringList{"a", "e"}));
  EXPECT_EQ(redoIds(), QStringList{"f"});

  // Undo history is secondary data: a row that cannot be rebuilt is left out
  // as not undoable (abandoned, unless the session is read-only), reported,
  // and the project opens.
  struct Broken {
    const char* damage;
    const char* id;
    bool readOnly;
    QStringList undo;
    QStringList redo;
  };
  // The damage covers JSON of the wrong shape, text that is not JSON, a value of the wrong type
  // that makes the factory throw, and an undo payload that is not an object. The last case repeats
  // the first in a read-only session.
  const std::vector<Broken> broken = {
      {"UPDATE command_history_entries SET payload = '[1]' WHERE id = 'a'", "a", false, {"e"}, {"f"}},
      {"UPDATE command_history_entries SET payload = 'not json' WHERE id = 'a'", "a", false, {"e"}, {"f"}},
      {"UPDATE command_history_entries SET payload = '{\"note\":1}' WHERE id = 'a'", "a", false, {"e"}, {"f"}},
      {"UPDATE command_history_entries SET undo_payload = '3' WHERE id = 'f'", "f", false, {"a", "e"}, {}},
      {"UPDATE command_history_entries SET payload = '[1]' WHERE id = 'a'", "a", true, {"e"}, {"f"}},
  };
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.damage);
    close();
    // Restores a and f to a good row with their first status, because the round before may have
    // left one of them damaged and abandoned.
    sqliteShell(path, QStringLiteral("UPDATE command_history_entries SET payload = '%1', undo_payload = NULL, "
                                     "status = CASE id WHEN 'f' THEN 'undone' ELSE 'applied' END "
                                     "WHERE id IN ('a', 'f')")
                          .arg(good));
    sqliteShell(path, QString::fromLatin1(b.damage));
    testing::PlatformErrorCapture reported;
    reopen(b.readOnly);
    EXPECT_EQ(undoIds(), b.undo);
    EXPECT_EQ(redoIds(), b.redo);
    // Exactly one report, although b and c are still in the table: a row without a factory is
    // skipped silently, and only one that has a factory and cannot be rebuilt is reported.
    ASSERT_EQ(reported.texts().size(), 1);
    EXPECT_TRUE(reported.texts()[0].startsWith(QStringLiteral("FormatException: Command history entry %1 (note.set) "
                                                              "cannot be restored")
                                                   .arg(QLatin1String(b.id))))
        << reported.texts()[0].toStdString();
    const QString status =
        sqliteShell(path, QStringLiteral("SELECT status FROM command_history_entries WHERE id = '%1'")
                              .arg(QLatin1String(b.id)))
            .trimmed();
    // A read-only session leaves the stored status alone. The expected "applied" fits because the
    // one read-only case damages a, not the undone f.
    EXPECT_EQ(status, b.readOnly ? "applied" : "abandoned");
  }
}

// Many damaged rows cost one report and one write per open, not one each.
TEST_F(MutationRuntimeTest, DamagedRowsAreAbandonedInBatchesAndReportedOncePerOpen) {
  // 450 damaged rows between a newer and an older readable one.
  close();
  // Even rows hold '[1]', which is not an object, and odd rows hold '{}', which is an object
  // without the keys the factory needs. Both ways of failing are thus mixed in one batch.
  sqliteShell(path,
              "INSERT INTO command_history_entries (id, project_id, command_type, label, payload, sequence) VALUES "
              "('old', 'project-1', 'note.set', 'L', '{\"note\":\"x\",\"from\":\"\",\"to\":\"u\"}', 0);"
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
              "INSERT INTO command_history_entries (id, project_id, command_type, label, payload, sequence, status) "
              "SELECT 'bad-' || i, 'project-1', 'note.set', 'L', CASE i % 2 WHEN 0 THEN '[1]' ELSE '{}' END, i, "
              "'applied' FROM n;"
              "INSERT INTO command_history_entries (id, project_id, command_type, label, payload, sequence) VALUES "
              "('new', 'project-1', 'note.set', 'L', '{\"note\":\"x\",\"from\":\"u\",\"to\":\"v\"}', 451);");
  // Opened by hand and not through `reopen`, so that the watcher is in place before the runtime
  // opens and marks the rows.
  database = openProjectDatabase(path);
  int writes = 0;
  const sql::TableSubscription watched =
      database->watchTables({QStringLiteral("command_history_entries")}, [&](const auto&) { ++writes; });
  const int batch = ProjectMutationRuntime::kUnreadableRowsPerOpen;
  const auto statusCounts = [&] {
    return sqliteShell(path, "SELECT status, count(*) FROM command_history_entries GROUP BY status ORDER BY 1");
  };
  {
    testing::PlatformErrorCapture reported;
    runtime = blockingWait(ProjectMutationRuntime::open(*database, kProject, false, registry));
    // Reading starts at the newest row: 'new' is rebuilt, then the batch is used up on damaged
    // rows before 'old' at sequence 0 is reached. That is also why the report names bad-450 first.
    EXPECT_EQ(undoIds(), QStringList{"new"});
    ASSERT_EQ(reported.texts().size(), 1);
    EXPECT_TRUE(reported.texts()[0].startsWith(
        QStringLiteral("FormatException: %1 command history entries cannot be restored; they are left out of the "
                       "undo history. The first, bad-450 (note.set): ")
            .arg(batch)))
        << reported.texts()[0].toStdString();
    EXPECT_EQ(writes, 1);
    // The table holds 452 rows, the 450 damaged ones with 'old' and 'new'. Those beyond the batch
    // keep their status until a later open.
    EXPECT_EQ(statusCounts(), QStringLiteral("abandoned|%1\napplied|%2\n").arg(batch).arg(452 - batch));
  }
  // Each later open takes the next batch, until the older row is reached again.
  for (int open = 2; open <= (450 + batch - 1) / batch; ++open) {
    testing::PlatformErrorCapture reported;
    reopen();
    EXPECT_EQ(reported.texts().size(), 1) << open;
  }
  EXPECT_EQ(undoIds(), (QStringList{"old", "new"}));
  EXPECT_EQ(statusCounts(), "abandoned|450\napplied|2\n");
  testing::PlatformErrorCapture reportedAgain;
  reopen();
  EXPECT_EQ(undoIds(), (QStringList{"old", "new"}));
  // Abandoned rows are not tried again, so an open after the last batch has nothing to report.
  EXPECT_TRUE(reportedAgain.texts().isEmpty());
}

TEST_F(MutationRuntimeTest, TheRepositoryWritesAndReadsRowsAsStored) {
  CommandHistoryRepository repository(*database);
  const CommandHistoryRecordInput input{"c1", kProject, "note.set", "Set x", Json{{"b", 1}, {"a", "é"}},
                                        Json{{"z", nullptr}}, 9, "user"};
  blockingWait(repository.record(input));
  EXPECT_THROW(blockingWait(repository.record(input)), std::exception);  // the id is the primary key
  blockingWait(repository.markUndone("c1"));
  // Marking an id that is not there changes nothing and does not throw.
  blockingWait(repository.mark("missing", CommandHistoryStatus::abandoned));
  // The keys come back in the order they were given, b before a, and a null inside an object is
  // kept. `created_at` is only compared with 0 because its value depends on the clock.
  EXPECT_EQ(sqliteShell(path, "SELECT id, payload, undo_payload, sequence, source, status, created_at > 0 "
                              "FROM command_history_entries"),
            "c1|{\"b\":1,\"a\":\"é\"}|{\"z\":null}|9|user|undone|1\n");

  const auto records = blockingWait(repository.list(kProject));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].payload, (Json{{"b", 1}, {"a", "é"}}));
  EXPECT_EQ(records[0].status, CommandHistoryStatus::undone);
  EXPECT_TRUE(blockingWait(repository.list("project-2")).empty());

  // What `map` could not read later is refused while it can still be rolled back.
  CommandHistoryRecordInput notAnObject = input;
  notAnObject.id = "c2";
  // This is a JSON null in place of the whole payload, unlike the null under "z" above, which is
  // accepted. The new id makes sure that the refusal is not the primary key's.
  notAnObject.undoPayload = nullptr;
  EXPECT_THROW(blockingWait(repository.record(notAnObject)), ArgumentError);
}

TEST_F(MutationRuntimeTest, ADisposedRuntimeRefusesCommandsBeforeTheirTransaction) {
  // The runtime stays in the fixture, so TearDown disposes it a second time; `dispose` has to bear
  // that.
  blockingWait(runtime->dispose());
  try {
    blockingWait(runtime->bus().execute(command(QStringLiteral("x"), QStringLiteral("1"))));
    ADD_FAILURE() << "no error";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "Command event bus is closed");
  }
  // With no note and no history row, the command was turned away before it wrote anything.
  EXPECT_EQ(note("x"), std::nullopt);
  EXPECT_EQ(statuses(), "");
}

}  // namespace
}  // namespace zelk
