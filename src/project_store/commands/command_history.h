#pragma once
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class AppCommand;

// The undo and redo stacks of one open project. The undo stack keeps the
// newest `limit` commands; the redo stack is never trimmed.
class CommandHistory {
 public:
  static constexpr int kDefaultLimit = 200;
  using CommandPtr = std::shared_ptr<AppCommand>;
  // A bookkeeping step run after a command's undo or redo.
  using Step = std::function<QCoro::Task<void>(CommandPtr)>;

  explicit CommandHistory(int limit = kDefaultLimit) : m_limit(limit) {}

  int limit() const { return m_limit; }
  bool canUndo() const { return !m_undo.empty(); }
  bool canRedo() const { return !m_redo.empty(); }
  // The command undone or redone next, or null.
  CommandPtr undoCommand() const { return m_undo.empty() ? nullptr : m_undo.back(); }
  CommandPtr redoCommand() const { return m_redo.empty() ? nullptr : m_redo.back(); }
  // A copy of the undo stack, oldest first.
  std::vector<CommandPtr> undoCommands() const { return m_undo; }
  // A copy of the redo stack, bottom first.
  std::vector<CommandPtr> redoCommands() const { return m_redo; }

  // Stacks an executed command; the redo stack is emptied.
  void push(CommandPtr command);
  // Reverts the top command and moves it to the redo stack. When the
  // command or the step fails, the command goes back on top of the undo
  // stack and the error is rethrown.
  QCoro::Task<void> undo(Step undoneStep);
  QCoro::Task<void> redo(Step redoneStep);

  // Replace the stacks with commands read back from storage: applied ones
  // oldest first (trimmed), undone ones bottom of the stack first.
  void restoreApplied(std::vector<CommandPtr> commands);
  void restoreUndone(std::vector<CommandPtr> commands);

 private:
  void trim();

  int m_limit;
  std::vector<CommandPtr> m_undo;  // oldest first
  std::vector<CommandPtr> m_redo;  // bottom first
};

}  // namespace zelk
