#include "project_store/persistence/project_mutation_runtime.h"

#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/project/tables/command_history_entries.h"
#include "database/project/tables/project_metadata.h"
#include "database/sql/commit_wait.h"
#include "database/sql/fold_gate_pass.h"
#include "project_store/commands/app_command.h"
#include "project_store/commands/command_bus.h"
#include "project_store/commands/command_event_bus.h"
#include "project_store/commands/command_history.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/command_history_repository.h"
#include "project_store/persistence/database_transaction_coordinator.h"

#include <algorithm>
#include <optional>

namespace zelk {

namespace {

std::optional<std::int64_t> readSequence(ProjectDatabase& database, const QString& key) {
  const auto row =
      database.selectOne<db::ProjectMetadataTable>({.where = db::ProjectMetadataTable::key.equals(key)});
  if (!row) return std::nullopt;
  bool ok = false;
  const std::int64_t value = row->value().trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

void writeSequence(ProjectDatabase& database, const QString& key, std::int64_t value) {
  database.insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(key, QString::number(value)));
}

const BaseCommand& asBaseCommand(const std::shared_ptr<AppCommand>& command) {
  const auto* base = dynamic_cast<const BaseCommand*>(command.get());
  if (base == nullptr) {
    throw StateError(QStringLiteral("Command %1 has no id and project to record").arg(command->commandType()));
  }
  return *base;
}

// The stacks as stored, and the rows that could not be rebuilt.
struct StoredStacks {
  std::vector<std::shared_ptr<AppCommand>> applied;  // oldest first
  std::vector<std::shared_ptr<AppCommand>> undone;   // bottom of the redo stack first
  std::vector<QString> unreadable;
  // The first (newest) of them, "<id> (<type>)", and why it was rejected.
  QString firstRow;
  QString firstError;
};

// Reads the history from its newest row back, only as far as the stacks
// reach: first the undone rows above every applied one (the redo stack, the
// newest on its bottom), then applied rows until the undo stack is full.
// Rows of types nobody registered are never read; an undone row below an
// applied one was overtaken by a later command and is never redoable.
// Undo history is secondary data: a row whose factory rejects it, or whose
// payloads are no JSON objects, is left out, and the project still opens.
StoredStacks readStoredStacks(CommandHistoryRepository& repository, const QString& projectId,
                              const CommandTypeRegistry& registry, int undoLimit) {
  StoredStacks stacks;
  bool pastRedo = false;
  repository.visitNewestFirst(projectId, registry.types(), [&](const db::CommandHistoryEntry& row) {
    const bool undone = parseCommandHistoryStatus(row.status()) == CommandHistoryStatus::undone;
    if (undone && pastRedo) return true;
    pastRedo = pastRedo || !undone;
    std::shared_ptr<AppCommand> command;
    try {
      command = registry.tryCreate(CommandHistoryRepository::map(row));
    } catch (...) {
      if (stacks.unreadable.empty()) {
        stacks.firstRow = row.id() + QStringLiteral(" (") + row.commandType() + QLatin1Char(')');
        stacks.firstError = errorText(std::current_exception());
      }
      stacks.unreadable.push_back(row.id());
      // A long damaged run is abandoned a batch per open, so no single open
      // pays for all of it; older rows come back on the next opens.
      return stacks.unreadable.size() < static_cast<std::size_t>(ProjectMutationRuntime::kUnreadableRowsPerOpen);
    }
    if (!command) return true;
    (undone ? stacks.undone : stacks.applied).push_back(std::move(command));
    return static_cast<int>(stacks.applied.size()) < undoLimit;
  });
  std::reverse(stacks.applied.begin(), stacks.applied.end());
  return stacks;
}

// One report per open, however many rows were damaged: a report per row
// wrote a crash file each.
void reportUnreadable(const StoredStacks& stacks) {
  if (stacks.unreadable.empty()) return;
  const QString text =
      stacks.unreadable.size() == 1
          ? QStringLiteral("Command history entry %1 cannot be restored; it is left out of the undo history: %2")
                .arg(stacks.firstRow, stacks.firstError)
          : QStringLiteral("%1 command history entries cannot be restored; they are left out of the undo history. "
                           "The first, %2: %3")
                .arg(QString::number(stacks.unreadable.size()), stacks.firstRow, stacks.firstError);
  reportPlatformError(std::make_exception_ptr(FormatException(text)));
}

}  // namespace

struct ProjectMutationRuntime::Core {
  Core(ProjectDatabase& database, QString projectId, bool readOnly, ProjectMutationState state)
      : database(&database),
        projectId(std::move(projectId)),
        repository(database),
        transactions(std::make_shared<DatabaseTransactionCoordinator>(database)),
        readOnly(readOnly),
        state(state),
        observableState(state) {}

  ProjectDatabase* database;
  QString projectId;
  CommandHistoryRepository repository;
  std::shared_ptr<DatabaseTransactionCoordinator> transactions;
  std::shared_ptr<CommandHistory> history = std::make_shared<CommandHistory>();
  CommandEventBus eventBus;
  bool readOnly;
  // Set when disposing starts: no further command is admitted.
  bool closing = false;
  ProjectMutationState state;
  ObservableValue<ProjectMutationState> observableState;
  std::unique_ptr<CommandBus> configuredBus;

  void setState(ProjectMutationState next) {
    state = next;
    observableState.set(next);
  }

  // Static with the owner as a parameter: the coroutine keeps it alive
  // across its waits.
  static QCoro::Task<void> persist(std::shared_ptr<Core> self, std::shared_ptr<AppCommand> command) {
    co_await self->persistSteps(command);
  }
  static QCoro::Task<void> transition(std::shared_ptr<Core> self, std::shared_ptr<AppCommand> command,
                                      CommandHistoryStatus status) {
    co_await self->transitionSteps(command, status);
  }

  QCoro::Task<void> persistSteps(std::shared_ptr<AppCommand> command) {
    // The command may have waited: its bookkeeping belongs to its transaction.
    const sql::HeldTransactionEntry inside = database->enterHeldTransaction();
    const BaseCommand& base = asBaseCommand(command);
    if (readOnly) throw StateError(QStringLiteral("Read-only project sessions cannot execute mutations"));
    if (base.projectId() != projectId) {
      throw StateError(QStringLiteral("Command project does not match active project"));
    }
    const ProjectMutationState next = state.mutated();
    // The bus's push empties the redo stack, and no undone row can ever be
    // redone after this command: neither those on the stack nor those that
    // never reached it (a type nobody could rebuild at the open).
    co_await repository.abandonUndone(projectId);
    writeSequence(*database, kMutationSequenceKey, next.revision());
    // Named: g++ 12 destroys temporaries of a co_await expression twice.
    CommandHistoryRecordInput input{base.id(),    base.projectId(),       command->commandType(),
                                    base.label(), command->payload(),     command->undoPayload(),
                                    next.revision(), QStringLiteral("user")};
    co_await repository.record(std::move(input));
    setState(next);
  }

  // The row keeps the sequence of its execution; only its status moves.
  QCoro::Task<void> transitionSteps(std::shared_ptr<AppCommand> command, CommandHistoryStatus status) {
    const sql::HeldTransactionEntry inside = database->enterHeldTransaction();
    const ProjectMutationState next = state.mutated();
    writeSequence(*database, kMutationSequenceKey, next.revision());
    const QString commandId = asBaseCommand(command).id();
    co_await repository.mark(commandId, status);
    setState(next);
  }

  void admit() {
    if (closing) throw StateError(QStringLiteral("Command event bus is closed"));
    eventBus.ensureOpen();
  }

  void publishEvent() {
    eventBus.publish(ProjectMutationEvent{});
    observableState.set(state);
  }
};

namespace {

// A step of the bus holds the runtime weakly: the bus belongs to the runtime.
template <typename CoreT>
std::shared_ptr<CoreT> lockCore(const std::weak_ptr<CoreT>& weak) {
  auto core = weak.lock();
  if (!core) throw StateError(QStringLiteral("The project's mutation runtime is gone"));
  return core;
}

// The runtime's transactions: a step replaces the mutation state before its
// transaction commits, so when the commit (or anything after the step) fails
// the state the transaction started from is put back; otherwise a rolled-back
// change would count as unsaved, and a save made then would store a saved
// revision that the stored revision never reaches.
template <typename CoreT>
class StateRestoringCoordinator final : public TransactionCoordinator {
 public:
  StateRestoringCoordinator(std::shared_ptr<DatabaseTransactionCoordinator> inner, std::weak_ptr<CoreT> core)
      : m_inner(std::move(inner)), m_core(std::move(core)) {}

  QCoro::Task<void> run(std::function<QCoro::Task<void>()> action) override {
    return runGuarded(m_inner, m_core, std::move(action));
  }

 private:
  // Taken when the transaction has begun: a change queued behind another one
  // starts from the state that one left.
  static QCoro::Task<void> remember(std::weak_ptr<CoreT> weak,
                                    std::shared_ptr<std::optional<ProjectMutationState>> before,
                                    std::function<QCoro::Task<void>()> action) {
    *before = lockCore(weak)->state;
    co_await action();
  }

  static QCoro::Task<void> runGuarded(std::shared_ptr<DatabaseTransactionCoordinator> inner, std::weak_ptr<CoreT> weak,
                                      std::function<QCoro::Task<void>()> action) {
    auto before = std::make_shared<std::optional<ProjectMutationState>>();
    std::function<QCoro::Task<void>()> remembering = [weak, before, action] { return remember(weak, before, action); };
    std::exception_ptr failure;
    try {
      co_await inner->run(remembering);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) co_return;
    if (auto core = weak.lock(); core && *before && core->state.revision() != (*before)->revision()) {
      // A save made while the command waited stays: only the revision goes back.
      const ProjectMutationState restored((*before)->revision(), core->state.savedRevision());
      try {
        core->setState(restored);
      } catch (...) {
        // Disposed meanwhile: nobody is left to tell.
        core->state = restored;
      }
    }
    std::rethrow_exception(failure);
  }

  std::shared_ptr<DatabaseTransactionCoordinator> m_inner;
  std::weak_ptr<CoreT> m_core;
};

}  // namespace

ProjectMutationRuntime::ProjectMutationRuntime(std::shared_ptr<Core> core) : m_core(std::move(core)) {}
ProjectMutationRuntime::~ProjectMutationRuntime() = default;

QCoro::Task<std::unique_ptr<ProjectMutationRuntime>> ProjectMutationRuntime::open(ProjectDatabase& database,
                                                                                  QString projectId, bool readOnly,
                                                                                  const CommandTypeRegistry& registry) {
  // A project never saved opens without unsaved changes.
  const std::int64_t revision = readSequence(database, kMutationSequenceKey).value_or(0);
  const std::int64_t savedRevision = readSequence(database, kSavedMutationSequenceKey).value_or(revision);
  auto core = std::make_shared<Core>(database, projectId, readOnly, ProjectMutationState(revision, savedRevision));

  std::weak_ptr<Core> weak = core;
  CommandBus::Steps steps;
  steps.persist = [weak](std::shared_ptr<AppCommand> command) {
    return Core::persist(lockCore(weak), std::move(command));
  };
  steps.undone = [weak](std::shared_ptr<AppCommand> command) {
    return Core::transition(lockCore(weak), std::move(command), CommandHistoryStatus::undone);
  };
  steps.redone = [weak](std::shared_ptr<AppCommand> command) {
    return Core::transition(lockCore(weak), std::move(command), CommandHistoryStatus::applied);
  };
  steps.publish = [weak](const CommandEvent&) { lockCore(weak)->publishEvent(); };
  steps.admit = [weak] { lockCore(weak)->admit(); };
  core->configuredBus = std::make_unique<CommandBus>(
      core->history, std::make_shared<StateRestoringCoordinator<Core>>(core->transactions, weak), std::move(steps));

  StoredStacks stacks = readStoredStacks(core->repository, projectId, registry, core->history->limit());
  reportUnreadable(stacks);
  // Not undoable, now or later.
  if (!readOnly) co_await core->repository.abandon(stacks.unreadable);
  core->history->restoreApplied(std::move(stacks.applied));
  core->history->restoreUndone(std::move(stacks.undone));

  co_return std::unique_ptr<ProjectMutationRuntime>(new ProjectMutationRuntime(std::move(core)));
}

const QString& ProjectMutationRuntime::projectId() const { return m_core->projectId; }
bool ProjectMutationRuntime::isReadOnly() const { return m_core->readOnly; }
CommandBus& ProjectMutationRuntime::bus() { return *m_core->configuredBus; }
bool ProjectMutationRuntime::canUndo() const { return m_core->history->canUndo(); }
bool ProjectMutationRuntime::canRedo() const { return m_core->history->canRedo(); }
const CommandHistory& ProjectMutationRuntime::history() const { return *m_core->history; }
CommandEventBus& ProjectMutationRuntime::eventBus() { return m_core->eventBus; }
const ProjectMutationState& ProjectMutationRuntime::state() const { return m_core->state; }
ObservableValue<ProjectMutationState>& ProjectMutationRuntime::observableState() { return m_core->observableState; }

QCoro::Task<void> ProjectMutationRuntime::markSaved() {
  std::shared_ptr<Core> core = m_core;
  const ProjectMutationState saving = core->state;
  {
    // The revision of the call; its write waits for the fold's as a
    // coroutine does, and holds the gate no longer than itself.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*core->database);
    writeSequence(*core->database, kSavedMutationSequenceKey, saving.revision());
  }
  // Saved is said once the revision survives a power cut.
  co_await sql::writesDurable(*core->database);
  core->setState(ProjectMutationState(core->state.revision(), saving.revision()));
}

QCoro::Task<void> ProjectMutationRuntime::dispose() {
  std::shared_ptr<Core> core = m_core;
  core->closing = true;
  // The commands already admitted (one may be waiting inside its
  // transaction) finish and publish first: the session closes the database
  // only after this.
  co_await core->transactions->whenIdle();
  core->eventBus.close();
  core->observableState.dispose();
}

}  // namespace zelk
