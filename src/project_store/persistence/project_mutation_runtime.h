#pragma once
// Binds the command bus to one open project: every executed, undone or
// redone command advances the project's mutation sequence (kept in
// `project_metadata` beside the sequence at the last save), and every
// executed command gets a row in `command_history_entries`, so that the undo
// and redo stacks survive closing and reopening the project.
//
// The session opens the runtime while it opens the project and disposes it
// when it closes; features and the shell reach the bus through `bus()`.
#include "core/async/observable_value.h"
#include "project_store/commands/project_mutation_state.h"

#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class CommandBus;
class CommandEventBus;
class CommandHistory;
class CommandTypeRegistry;
class ProjectDatabase;

class ProjectMutationRuntime {
 public:
  inline static const QString kMutationSequenceKey = QStringLiteral("mutationSequence");
  inline static const QString kSavedMutationSequenceKey = QStringLiteral("savedMutationSequence");
  // How many unreadable rows one open reads at most; a longer damaged run is
  // abandoned over the next opens.
  static constexpr int kUnreadableRowsPerOpen = 64;

  // Reads the stored sequences and rebuilds the stacks from the stored
  // history through `registry`: applied rows make the undo stack (newest 200),
  // the undone rows newer than every applied one the redo stack; abandoned
  // rows and rows of a type without a factory are left out, and only as much
  // history is read as the stacks take. A row that its factory cannot rebuild
  // is left out too, reported to diagnostics and (unless read-only) marked
  // abandoned; reading stops after `kUnreadableRowsPerOpen` of them. The
  // database must outlive the runtime.
  static QCoro::Task<std::unique_ptr<ProjectMutationRuntime>> open(ProjectDatabase& database, QString projectId,
                                                                   bool readOnly, const CommandTypeRegistry& registry);
  ~ProjectMutationRuntime();
  ProjectMutationRuntime(const ProjectMutationRuntime&) = delete;
  ProjectMutationRuntime& operator=(const ProjectMutationRuntime&) = delete;

  const QString& projectId() const;
  bool isReadOnly() const;

  CommandBus& bus();
  bool canUndo() const;
  bool canRedo() const;
  const CommandHistory& history() const;
  CommandEventBus& eventBus();

  const ProjectMutationState& state() const;
  // Told of every replaced state, inside the change's transaction (before it
  // commits) and once more after the change is published.
  ObservableValue<ProjectMutationState>& observableState();

  // Stores the current revision as the saved one.
  QCoro::Task<void> markSaved();
  // Refuses later commands before their transaction, waits until the
  // commands already admitted have finished (one may be waiting inside its
  // transaction), then closes the event bus and disposes the observable
  // state.
  QCoro::Task<void> dispose();

 private:
  struct Core;
  explicit ProjectMutationRuntime(std::shared_ptr<Core> core);

  // Shared with the bus's steps (which hold it weakly), so that a step of a
  // change still running when the runtime goes away fails instead of
  // touching freed memory.
  std::shared_ptr<Core> m_core;
};

}  // namespace zelk
