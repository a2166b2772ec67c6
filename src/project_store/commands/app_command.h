#pragma once
// The contract of an undoable change. A feature builds a command that knows
// how to apply and revert itself and hands it to the project's CommandBus.
#include "core/json/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class AppCommand {
 public:
  virtual ~AppCommand() = default;

  // Dotted lower-case kind, e.g. "character.rename"; CommandTypeRegistry
  // rebuilds stored commands under it.
  virtual QString commandType() const = 0;
  // Everything needed to rebuild the command later (a JSON object).
  virtual Json payload() const = 0;
  // What the command needs to revert itself (a JSON object).
  virtual Json undoPayload() const = 0;

  // Run inside the command's transaction. Code that writes after a wait
  // (a worker, a timer) does so inside the database's
  // enterHeldTransaction(); otherwise its writes count as another writer's,
  // kept even when the command then fails.
  virtual QCoro::Task<void> execute() = 0;
  virtual QCoro::Task<void> undo() = 0;
  // Re-applies the change after an undo, exactly as `execute` does.
  virtual QCoro::Task<void> redo() { return execute(); }
};

// The base of every concrete command.
class BaseCommand : public AppCommand {
 public:
  // `id` is the command type, the changed entity's id and the microseconds
  // since the epoch, joined with colons; it keys the command's history row.
  BaseCommand(QString id, QString projectId, QString label)
      : m_id(std::move(id)), m_projectId(std::move(projectId)), m_label(std::move(label)) {}

  const QString& id() const { return m_id; }
  const QString& projectId() const { return m_projectId; }
  const QString& label() const { return m_label; }

 private:
  QString m_id;
  QString m_projectId;
  QString m_label;
};

}  // namespace zelk
