/*
 * Runs commands, undos and redos inside the coordinator's transaction and keeps the in-memory
 * stacks in line with its result. Each public call forwards to a static coroutine that holds its
 * own reference to the shared State, checks admission and hands a step function to
 * runRestoringStacks(). That step function copies both stacks before it changes them, so a failure
 * can put them back. The event is published only after the transaction has returned without an
 * error.
 */
#include "project_store/commands/command_bus.h"

#include "project_store/commands/app_command.h"
#include "project_store/commands/transaction_coordinator.h"

namespace zelk {

struct CommandBus::State {
  std::shared_ptr<CommandHistory> history;
  std::shared_ptr<TransactionCoordinator> coordinator;
  Steps steps;

  void admit() const {
    // The step is optional, and calling an empty std::function would throw std::bad_function_call.
    if (steps.admit) steps.admit();
  }
};

CommandBus::CommandBus(std::shared_ptr<CommandHistory> history, std::shared_ptr<TransactionCoordinator> coordinator,
                       Steps steps)
    : m_state(std::make_shared<State>(State{std::move(history), std::move(coordinator), std::move(steps)})) {}

QCoro::Task<void> CommandBus::execute(CommandPtr command) { return executeIn(m_state, std::move(command)); }
QCoro::Task<void> CommandBus::undo() { return undoIn(m_state); }
QCoro::Task<void> CommandBus::redo() { return redoIn(m_state); }

bool CommandBus::canUndo() const { return m_state->history->canUndo(); }
bool CommandBus::canRedo() const { return m_state->history->canRedo(); }
const CommandHistory& CommandBus::history() const { return *m_state->history; }

// Writes the snapshot through the shared pointer, so the catch in runRestoringStacks() can still
// read it after this coroutine has ended.
QCoro::Task<void> CommandBus::executeSteps(std::shared_ptr<State> state, CommandPtr command,
                                           std::shared_ptr<StackSnapshot> before) {
  *before = StackSnapshot::of(*state->history);
  co_await command->execute();
  co_await state->steps.persist(command);
  // Last, so that a failed step leaves the stacks untouched.
  state->history->push(command);
}

CommandBus::StackSnapshot CommandBus::StackSnapshot::of(const CommandHistory& history) {
  return StackSnapshot{true, history.undoCommands(), history.redoCommands()};
}

QCoro::Task<void> CommandBus::undoSteps(std::shared_ptr<State> state, std::shared_ptr<StackSnapshot> before) {
  *before = StackSnapshot::of(*state->history);
  co_await state->history->undo(state->steps.undone);
}

QCoro::Task<void> CommandBus::redoSteps(std::shared_ptr<State> state, std::shared_ptr<StackSnapshot> before) {
  *before = StackSnapshot::of(*state->history);
  co_await state->history->redo(state->steps.redone);
}

QCoro::Task<void> CommandBus::runRestoringStacks(std::shared_ptr<State> state,
                                                 std::function<QCoro::Task<void>()> steps,
                                                 std::shared_ptr<StackSnapshot> before) {
  try {
    co_await state->coordinator->run(steps);
  } catch (...) {
    // The stacks change inside the transaction; when it still fails after
    // that (the commit itself), the database kept nothing, so neither may
    // the stacks. The snapshot is taken inside the transaction: calls queued
    // behind another one see the stacks it left.
    if (before->taken) {
      // An untaken snapshot holds empty vectors, which would wipe the stacks, hence the check.
      // With undo [A, B] and redo [], undoing B leaves [A] and [B]; a failing commit then brings
      // back [A, B] and [].
      state->history->restoreApplied(std::move(before->undo));
      state->history->restoreUndone(std::move(before->redo));
    }
    // Rethrown so that the calling coroutine skips its publish and the error reaches whoever
    // awaits the bus.
    throw;
  }
}

QCoro::Task<void> CommandBus::executeIn(std::shared_ptr<State> state, CommandPtr command) {
  state->admit();
  // Named, not a temporary: g++ 12 destroys a capturing lambda written
  // inside a co_await expression twice.
  auto before = std::make_shared<StackSnapshot>();
  std::function<QCoro::Task<void>()> steps = [state, command, before] { return executeSteps(state, command, before); };
  co_await runRestoringStacks(state, steps, before);
  state->steps.publish(CommandEvent{CommandEventType::commandExecuted, command});
}

QCoro::Task<void> CommandBus::undoIn(std::shared_ptr<State> state) {
  // Held for the event: once the undo succeeds, the command is no longer on the undo stack.
  CommandPtr command = state->history->undoCommand();
  // Returns ahead of admit(), so an empty stack does not throw even while changes are being
  // refused.
  if (!command) co_return;
  state->admit();
  auto before = std::make_shared<StackSnapshot>();
  std::function<QCoro::Task<void>()> steps = [state, before] { return undoSteps(state, before); };
  co_await runRestoringStacks(state, steps, before);
  state->steps.publish(CommandEvent{CommandEventType::commandUndone, command});
}

QCoro::Task<void> CommandBus::redoIn(std::shared_ptr<State> state) {
  // Fetched before the run, as a successful redo moves the command back to the undo stack.
  CommandPtr command = state->history->redoCommand();
  if (!command) co_return;
  state->admit();
  auto before = std::make_shared<StackSnapshot>();
  std::function<QCoro::Task<void>()> steps = [state, before] { return redoSteps(state, before); };
  co_await runRestoringStacks(state, steps, before);
  state->steps.publish(CommandEvent{CommandEventType::commandRedone, command});
}

}  // namespace zelk
