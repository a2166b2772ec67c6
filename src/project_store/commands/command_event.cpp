/*
 * Turns an event type into its fixed text; a value outside the enumerators, possible only through
 * a cast, gives a null QString.
 */
#include "project_store/commands/command_event.h"

namespace zelk {

QString commandEventTypeText(CommandEventType type) {
  switch (type) {
    case CommandEventType::commandExecuted: return QStringLiteral("CommandEventType.commandExecuted");
    case CommandEventType::commandUndone: return QStringLiteral("CommandEventType.commandUndone");
    case CommandEventType::commandRedone: return QStringLiteral("CommandEventType.commandRedone");
  }
  return {};
}

}  // namespace zelk
