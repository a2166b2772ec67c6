#include "project_store/persistence/database_transaction_coordinator.h"

#include "database/sql/database.h"
#include "database/sql/fold_gate_pass.h"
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
  // A fold write holding the gate is waited for here, not on the thread:
  // the one that begins the log's next round waits on the disk.
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  // Held across the action's waits; rolls back when the action throws.
  // Only what the action does while it runs belongs to it: what other code
  // writes while it waits is kept, whether it commits or not.
  sql::Transaction scope(*database, sql::Transaction::Kind::HeldAcrossWaits);
  QCoro::Task<void> running = [&] {
    const sql::HeldTransactionEntry inside = database->enterHeldTransaction();
    return action();
  }();
  co_await running;
  scope.commit();
}

}  // namespace zelk
