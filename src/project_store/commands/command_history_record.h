#pragma once
// The command history as stored per project.
#include "core/json/json.h"
// The one definition of CommandHistoryStatus, shared with the stored column.
#include "database/project/enums/command_history_status.h"

#include <QString>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

// The status is stored by name: applied (the effect is in the project),
// undone (it can be redone), abandoned (undone, then overtaken by a new
// command).
QString commandHistoryStatusName(CommandHistoryStatus status);
// "CommandHistoryStatus." followed by the name.
QString commandHistoryStatusText(CommandHistoryStatus status);
std::optional<CommandHistoryStatus> commandHistoryStatusFromName(const QString& name);

// A stored history entry as read back.
struct CommandHistoryRecord {
  QString id;
  QString projectId;
  QString commandType;
  QString label;
  Json payload;  // a JSON object
  CommandHistoryStatus status = CommandHistoryStatus::applied;
};

// What is written for a newly executed command.
struct CommandHistoryRecordInput {
  QString id;
  QString projectId;
  QString commandType;
  QString label;
  Json payload;
  Json undoPayload;
  std::int64_t sequence = 0;  // the revision this execution reached
  QString source = QStringLiteral("user");
};

}  // namespace zelk
