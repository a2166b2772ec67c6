#pragma once
// The command history as stored per project.
#include "core/json/json.h"

#include <QString>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

// Stored by name. applied: the effect is in the project; undone: it can be
// redone; abandoned: undone and then overtaken by a new command.
enum class CommandHistoryStatus { applied, undone, abandoned };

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
