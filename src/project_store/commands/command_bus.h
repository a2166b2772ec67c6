#pragma once
// The one path of every undoable change: run the command and its
// bookkeeping inside one transaction, keep it on the undo stack, and announce
// it once the transaction has committed.
#include "project_store/commands/command_event.h"
#include "project_store/commands/command_history.h"

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class AppCommand;
class TransactionCoordinator;

class CommandBus {
 public:
  using CommandPtr = std::shared_ptr<AppCommand>;

  struct Steps {
    // Inside the transaction, after the command's execute.
    CommandHistory::Step persist;
    // Inside the transaction, after the command's undo / redo.
    CommandHistory::Step undone;
    CommandHistory::Step redone;
    // After the commit.
    std::function<void(const CommandEvent&)> publish;
    // Before a transaction opens: throws when a change could no longer be
    // announced (the session is closing), so that nothing is committed and
    // then reported as failed. May be empty.
    std::function<void()> admit;
  };

  CommandBus(std::shared_ptr<CommandHistory> history, std::shared_ptr<TransactionCoordinator> coordinator,
             Steps steps);

  QCoro::Task<void> execute(CommandPtr command);
  // Do nothing (no transaction, no event) when the stack is empty.
  QCoro::Task<void> undo();
  QCoro::Task<void> redo();

  bool canUndo() const;
  bool canRedo() const;
  const CommandHistory& history() const;

 private:
  struct State;
  struct StackSnapshot {
    bool taken = false;
    std::vector<CommandPtr> undo;
    std::vector<CommandPtr> redo;
    static StackSnapshot of(const CommandHistory& history);
  };
  static QCoro::Task<void> runRestoringStacks(std::shared_ptr<State> state, std::function<QCoro::Task<void>()> steps,
                                              std::shared_ptr<StackSnapshot> before);
  static QCoro::Task<void> executeIn(std::shared_ptr<State> state, CommandPtr command);
  static QCoro::Task<void> executeSteps(std::shared_ptr<State> state, CommandPtr command,
                                        std::shared_ptr<StackSnapshot> before);
  static QCoro::Task<void> undoSteps(std::shared_ptr<State> state, std::shared_ptr<StackSnapshot> before);
  static QCoro::Task<void> redoSteps(std::shared_ptr<State> state, std::shared_ptr<StackSnapshot> before);
  static QCoro::Task<void> undoIn(std::shared_ptr<State> state);
  static QCoro::Task<void> redoIn(std::shared_ptr<State> state);

  // Shared with running calls, so a call outliving the bus stays safe.
  std::shared_ptr<State> m_state;
};

}  // namespace zelk
