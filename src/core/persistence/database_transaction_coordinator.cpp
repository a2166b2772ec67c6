#include "core/persistence/database_transaction_coordinator.h"

#include "database/sql/database.h"
#include "database/sql/transaction.h"

namespace zelk {

QCoro::Task<void> DatabaseTransactionCoordinator::run(std::function<QCoro::Task<void>()> action) {
  sql::Database* database = m_database;
  std::function<QCoro::Task<void>()> section = [database, action] { return runInTransaction(database, action); };
  return m_mutex.run(section);
}

QCoro::Task<void> DatabaseTransactionCoordinator::whenIdle() {
  // Actions run in call order: an empty one runs after every earlier one.
  return m_mutex.run([]() -> QCoro::Task<void> { co_return; });
}

QCoro::Task<void> DatabaseTransactionCoordinator::runInTransaction(sql::Database* database,
                                                                   std::function<QCoro::Task<void>()> action) {
  // Held across the action's waits; rolls back when the action throws.
  sql::Transaction scope(*database);
  co_await action();
  scope.commit();
}

}  // namespace zelk
