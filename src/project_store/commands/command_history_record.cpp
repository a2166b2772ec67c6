/*
 * Converts a history status to its stored name and back. The reverse lookup compares against the
 * forward switch, so the spelling of a name stands in one place.
 */
#include "project_store/commands/command_history_record.h"

namespace zelk {

QString commandHistoryStatusName(CommandHistoryStatus status) {
  switch (status) {
    case CommandHistoryStatus::applied: return QStringLiteral("applied");
    case CommandHistoryStatus::undone: return QStringLiteral("undone");
    case CommandHistoryStatus::abandoned: return QStringLiteral("abandoned");
  }
  // Reached only by a value outside the three enumerators; the name is then a null string.
  return {};
}

QString commandHistoryStatusText(CommandHistoryStatus status) {
  return QStringLiteral("CommandHistoryStatus.") + commandHistoryStatusName(status);
}

std::optional<CommandHistoryStatus> commandHistoryStatusFromName(const QString& name) {
  // A status added to the enum must join this list too, or its name reads as nullopt. The
  // comparison is case-sensitive: "Applied" finds nothing.
  for (auto status : {CommandHistoryStatus::applied, CommandHistoryStatus::undone, CommandHistoryStatus::abandoned}) {
    if (commandHistoryStatusName(status) == name) return status;
  }
  return std::nullopt;
}

}  // namespace zelk
