#pragma once
#include "project_store/commands/app_command.h"
#include "project_store/commands/command_history_record.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace zelk {

// Rebuilds commands from stored history records, by command type.
class CommandTypeRegistry {
 public:
  using Factory = std::function<std::shared_ptr<AppCommand>(const CommandHistoryRecord&)>;

  // Stores `factory` under `commandType` as given; a later registration of
  // the same type replaces the earlier one. A blank type is an ArgumentError.
  void registerType(const QString& commandType, Factory factory);
  // The factory's command for the record's type, or null when no factory
  // is registered for it. Errors of the factory pass through.
  std::shared_ptr<AppCommand> tryCreate(const CommandHistoryRecord& record) const;
  // Whether a factory is registered for `commandType`; lets a reader skip
  // stored rows it could not rebuild before decoding them.
  bool contains(const QString& commandType) const { return m_factories.contains(commandType); }
  // Every registered type, in no particular order.
  QStringList types() const { return m_factories.keys(); }

 private:
  QHash<QString, Factory> m_factories;
};

}  // namespace zelk
