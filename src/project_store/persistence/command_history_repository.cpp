/*
 * Writes a project's command history rows, changes their status and reads them back. The payloads
 * are held to be JSON objects on both sides: record checks them before the insert, and map checks
 * them again on the way out. After the insert, the writing methods here touch only the status
 * column. No coroutine here awaits anything, so each has run its statement by the time the caller
 * gets the task.
 */
#include "project_store/persistence/command_history_repository.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "database/project/project_database.h"
#include "database/project/tables/command_history_entries.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

using db::CommandHistoryEntriesCompanion;
using db::CommandHistoryEntriesTable;

// Text that is valid JSON but not an object is refused as well: "[1]" parses, then fails with the
// column named in the message. Errors of parseJson pass through.
Json decodeObject(const QString& text, const char* column) {
  Json value = parseJson(text.toUtf8());
  if (!value.is_object()) {
    throw FormatException(QStringLiteral("Command history %1 is not a JSON object").arg(QLatin1String(column)));
  }
  return value;
}

}  // namespace

std::vector<db::CommandHistoryEntry> CommandHistoryRepository::rows(const QString& projectId) {
  // The rowid settles equal sequences, which only a damaged table holds.
  return m_database->select<CommandHistoryEntriesTable>(
      {.where = CommandHistoryEntriesTable::projectId.equals(projectId),
       .orderBy = {CommandHistoryEntriesTable::sequence.asc(), sql::Expr::raw(QStringLiteral("rowid")).asc()}});
}

void CommandHistoryRepository::visitNewestFirst(const QString& projectId, const QStringList& commandTypes,
                                                const std::function<bool(const db::CommandHistoryEntry&)>& visit) {
  if (commandTypes.isEmpty()) return;
  std::vector<sql::SqlValue> types;
  types.reserve(static_cast<std::size_t>(commandTypes.size()));
  for (const QString& type : commandTypes) types.emplace_back(type);
  // Only abandoned rows are filtered out, so undone rows reach the visitor along with applied
  // ones. A row with an unknown status name passes too, in line with map, which reads it as
  // applied.
  m_database->selectEach<CommandHistoryEntriesTable>(
      {.where = CommandHistoryEntriesTable::projectId.equals(projectId) &&
                CommandHistoryEntriesTable::commandType.isIn(types) &&
                CommandHistoryEntriesTable::status.notEquals(toText(CommandHistoryStatus::abandoned)),
       .orderBy = {sql::Expr::raw(QStringLiteral("rowid")).desc()}},
      visit);
}

QCoro::Task<std::vector<CommandHistoryRecord>> CommandHistoryRepository::list(QString projectId) {
  std::vector<CommandHistoryRecord> records;
  // All rows are loaded before the first is decoded, and one that map refuses ends the call
  // without a partial list.
  for (const db::CommandHistoryEntry& row : rows(projectId)) records.push_back(map(row));
  co_return records;
}

QCoro::Task<void> CommandHistoryRepository::record(CommandHistoryRecordInput input) {
  // Checked here, while the command's transaction can still be rolled back:
  // a row that `map` cannot read would later fail every open of the project.
  if (!input.payload.is_object()) throw ArgumentError(QStringLiteral("Command payload must be a JSON object"));
  // The undo payload is not part of the record read back, but map still parses it, so a bad one
  // would fail the read just as a bad payload does.
  if (!input.undoPayload.is_object()) {
    throw ArgumentError(QStringLiteral("Command undo payload must be a JSON object"));
  }
  CommandHistoryEntriesCompanion entry = CommandHistoryEntriesCompanion::insert(
      input.id, input.projectId, input.commandType, input.label, toQString(toCompactJson(input.payload)));
  // The column is nullable, hence the optional. Rows written here always fill it, while map also
  // accepts rows where it is null.
  entry.undoPayload = std::optional<QString>(toQString(toCompactJson(input.undoPayload)));
  entry.sequence = input.sequence;
  entry.source = input.source;
  m_database->insert(entry);
  co_return;
}

QCoro::Task<void> CommandHistoryRepository::markApplied(QString commandId) {
  return mark(std::move(commandId), CommandHistoryStatus::applied);
}

QCoro::Task<void> CommandHistoryRepository::markUndone(QString commandId) {
  return mark(std::move(commandId), CommandHistoryStatus::undone);
}

// The current status is not looked at, so this moves a row from any status to any other, abandoned
// included; keeping the transitions sensible is up to the caller. The id alone selects the row,
// without the project.
QCoro::Task<void> CommandHistoryRepository::mark(QString commandId, CommandHistoryStatus status) {
  m_database->update(CommandHistoryEntriesCompanion{.status = toText(status)},
                     CommandHistoryEntriesTable::id.equals(commandId));
  co_return;
}

QCoro::Task<void> CommandHistoryRepository::abandon(std::vector<QString> commandIds) {
  // An empty list runs no statement at all.
  if (commandIds.empty()) co_return;
  // One bound JSON array instead of a parameter per id: a damaged history
  // may hold more rows than a statement takes parameters.
  Json ids = Json::array();
  for (const QString& id : commandIds) ids.push_back(toStd(id));
  // json_each turns the array back into one row per element: the ids a and b are bound as
  // ["a","b"], and the subquery yields a and b. An id that matches no row is ignored, and a
  // repeated one changes nothing further.
  m_database->update(CommandHistoryEntriesCompanion{.status = toText(CommandHistoryStatus::abandoned)},
                     sql::Expr::raw(QStringLiteral("\"id\" IN (SELECT value FROM json_each(?))"),
                                    {toQString(toCompactJson(ids))}));
  co_return;
}

// Applied rows keep their status: with commands 1 to 5 stored and 4 and 5 undone, those two become
// abandoned and can no longer be told apart from earlier abandoned ones by status.
QCoro::Task<void> CommandHistoryRepository::abandonUndone(QString projectId) {
  m_database->update(CommandHistoryEntriesCompanion{.status = toText(CommandHistoryStatus::abandoned)},
                     CommandHistoryEntriesTable::projectId.equals(projectId) &&
                         CommandHistoryEntriesTable::status.equals(toText(CommandHistoryStatus::undone)));
  co_return;
}

CommandHistoryRecord CommandHistoryRepository::map(const db::CommandHistoryEntry& row) {
  Json payload = decodeObject(row.payload(), "payload");
  // Called for its exception alone; the decoded value is dropped.
  if (row.undoPayload()) decodeObject(*row.undoPayload(), "undo_payload");
  return CommandHistoryRecord{row.id(),    row.projectId(),     row.commandType(),
                              row.label(), std::move(payload), parseCommandHistoryStatus(row.status())};
}

}  // namespace zelk
