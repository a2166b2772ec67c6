/*
 * Maps a stored command type to the factory that rebuilds its command from a history record.
 */
#include "core/commands/command_type_registry.h"

#include "core/errors.h"

namespace zelk {

void CommandTypeRegistry::registerType(const QString& commandType, Factory factory) {
  // Trimming serves this check only; the key is stored as given, outer spaces included.
  if (commandType.trimmed().isEmpty()) {
    throw ArgumentError(QStringLiteral("Invalid argument (type): must not be empty: \"%1\"").arg(commandType));
  }
  // Registering a type again replaces its earlier factory.
  m_factories.insert(commandType, std::move(factory));
}

std::shared_ptr<AppCommand> CommandTypeRegistry::tryCreate(const CommandHistoryRecord& record) const {
  const auto found = m_factories.constFind(record.commandType);
  if (found == m_factories.constEnd()) return nullptr;
  return found.value()(record);
}

}  // namespace zelk
