#pragma once
// The rows of `command_history_entries`: one per executed command, so that
// the undo and redo stacks survive closing and reopening the project.
#include "core/commands/command_history_record.h"

#include <QString>

#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class ProjectDatabase;

namespace db {
class CommandHistoryEntry;
}

class CommandHistoryRepository {
 public:
  explicit CommandHistoryRepository(ProjectDatabase& database) : m_database(&database) {}

  // The project's records by sequence, oldest first. A row whose payload
  // cannot be read fails the call (FormatException).
  QCoro::Task<std::vector<CommandHistoryRecord>> list(QString projectId);
  // The stored rows themselves, in the same order, for readers that decide
  // per row whether it is worth decoding.
  std::vector<db::CommandHistoryEntry> rows(const QString& projectId);
  // One page of the rows that read as applied (every status but undone and
  // abandoned), newest first, so an open reads no further back than the undo
  // stack reaches.
  std::vector<db::CommandHistoryEntry> appliedRowsNewestFirst(const QString& projectId, int limit, int offset);
  // The rows marked undone, oldest first.
  std::vector<db::CommandHistoryEntry> undoneRows(const QString& projectId);

  // Inserts one row; the status and the creation time take their column
  // defaults. A second row with the same id fails on the primary key.
  QCoro::Task<void> record(CommandHistoryRecordInput input);
  QCoro::Task<void> markApplied(QString commandId);
  QCoro::Task<void> markUndone(QString commandId);
  // Sets the status of the row with this id by name; creates no row when
  // none matches.
  QCoro::Task<void> mark(QString commandId, CommandHistoryStatus status);

  // payload must hold a JSON object, and so must undo_payload when it is not
  // null (it is checked, not kept); an unknown status name reads as applied.
  static CommandHistoryRecord map(const db::CommandHistoryEntry& row);

 private:
  ProjectDatabase* m_database;
};

}  // namespace zelk
