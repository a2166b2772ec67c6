#pragma once
// The rows of `command_history_entries`: one per executed command, so that
// the undo and redo stacks survive closing and reopening the project.
#include "project_store/commands/command_history_record.h"

#include <QString>
#include <QStringList>

#include <functional>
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
  // The project's rows of these command types that are not abandoned, newest
  // first, each handed to `visit` until it returns false. Newest is the
  // rowid order, which follows the order rows were written, so SQLite reads
  // them from the end of the table without sorting and reads no further
  // back than the visitor goes. No type, no statement.
  void visitNewestFirst(const QString& projectId, const QStringList& commandTypes,
                        const std::function<bool(const db::CommandHistoryEntry&)>& visit);

  // Inserts one row; the status and the creation time take their column
  // defaults. A second row with the same id fails on the primary key.
  QCoro::Task<void> record(CommandHistoryRecordInput input);
  QCoro::Task<void> markApplied(QString commandId);
  QCoro::Task<void> markUndone(QString commandId);
  // Sets the status of the row with this id by name; creates no row when
  // none matches.
  QCoro::Task<void> mark(QString commandId, CommandHistoryStatus status);
  // Marks the rows with these ids abandoned, all in one statement.
  QCoro::Task<void> abandon(std::vector<QString> commandIds);
  // Marks every undone row of the project abandoned.
  QCoro::Task<void> abandonUndone(QString projectId);

  // payload must hold a JSON object, and so must undo_payload when it is not
  // null (it is checked, not kept); an unknown status name reads as applied.
  static CommandHistoryRecord map(const db::CommandHistoryEntry& row);

 private:
  ProjectDatabase* m_database;
};

}  // namespace zelk
