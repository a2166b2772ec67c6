/*
 * Keeps one factory per command type in a hash and calls it to turn a stored record back into a
 * command.
 */
#include "project_store/commands/command_type_registry.h"

#include "core/errors.h"

namespace zelk {

void CommandTypeRegistry::registerType(const QString& commandType, Factory factory) {
  // Checked before the insert, so a refused type leaves the registry unchanged.
  requireNotBlank(commandType, "type");
  m_factories.insert(commandType, std::move(factory));
}

std::shared_ptr<AppCommand> CommandTypeRegistry::tryCreate(const CommandHistoryRecord& record) const {
  const auto found = m_factories.constFind(record.commandType);
  if (found == m_factories.constEnd()) return nullptr;
  return found.value()(record);
}

}  // namespace zelk
