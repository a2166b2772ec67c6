/*
 * Moves commands between two stacks whose tops are at the back of their vectors. undo() and redo()
 * take the command off before awaiting it, and a local shared pointer keeps it alive meanwhile. It
 * reaches the other stack only after both the command and its bookkeeping step have succeeded.
 */
#include "project_store/commands/command_history.h"

#include "project_store/commands/app_command.h"

namespace zelk {

void CommandHistory::push(CommandPtr command) {
  m_undo.push_back(std::move(command));
  m_redo.clear();
  trim();
}

QCoro::Task<void> CommandHistory::undo(Step undoneStep) {
  if (m_undo.empty()) co_return;
  CommandPtr command = m_undo.back();
  m_undo.pop_back();
  try {
    co_await command->undo();
    co_await undoneStep(command);
  } catch (...) {
    m_undo.push_back(command);
    throw;
  }
  m_redo.push_back(std::move(command));
}

QCoro::Task<void> CommandHistory::redo(Step redoneStep) {
  if (m_redo.empty()) co_return;
  CommandPtr command = m_redo.back();
  m_redo.pop_back();
  try {
    co_await command->redo();
    co_await redoneStep(command);
  } catch (...) {
    m_redo.push_back(command);
    throw;
  }
  m_undo.push_back(std::move(command));
  trim();
}

void CommandHistory::restoreApplied(std::vector<CommandPtr> commands) {
  m_undo = std::move(commands);
  trim();
}

void CommandHistory::restoreUndone(std::vector<CommandPtr> commands) { m_redo = std::move(commands); }

void CommandHistory::trim() {
  if (static_cast<int>(m_undo.size()) <= m_limit) return;
  // Drops from the front: with a limit of 200 and 201 commands, the oldest one goes.
  m_undo.erase(m_undo.begin(), m_undo.end() - m_limit);
}

}  // namespace zelk
