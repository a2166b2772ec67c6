#pragma once
#include <QString>

#include <memory>

namespace zelk {

class AppCommand;

enum class CommandEventType { commandExecuted, commandUndone, commandRedone };

// "CommandEventType.commandExecuted" and so on.
QString commandEventTypeText(CommandEventType type);

// What the bus hands to its publish step once a change has committed.
struct CommandEvent {
  CommandEventType type;
  std::shared_ptr<AppCommand> command;
};

}  // namespace zelk
