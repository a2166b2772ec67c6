#pragma once
#include "core/async/async_mutex.h"
#include "project_store/commands/transaction_coordinator.h"

namespace zelk {

namespace sql {
class Database;
}

// The command bus's transactions over one project database. The SQL layer's
// transaction scopes are synchronous and nest as savepoints, so two actions
// that both wait inside their transaction would otherwise interleave: the
// second would become a savepoint of the first and be rolled back with it
// after it had been reported as done. Actions of one coordinator therefore
// run one after another, in call order. An action must not start another one
// on the same coordinator: it would wait for itself.
//
// The transaction is held across the action's waits (sql::Transaction): the
// action's statements belong to it while its code runs, from the call up to
// its first wait; code of the action that writes after a wait does so inside
// `Database::enterHeldTransaction()`. Statements of anyone else, issued while
// the action waits, are not part of it: their writes are kept whether it
// commits or rolls back.
class DatabaseTransactionCoordinator final : public TransactionCoordinator {
 public:
  explicit DatabaseTransactionCoordinator(sql::Database& database) : m_database(&database) {}

  QCoro::Task<void> run(std::function<QCoro::Task<void>()> action) override;
  // Completes once every action started before the call has ended.
  QCoro::Task<void> whenIdle();

 private:
  static QCoro::Task<void> runInTransaction(sql::Database* database, std::function<QCoro::Task<void>()> action);

  sql::Database* m_database;
  AsyncMutex m_mutex;
};

}  // namespace zelk
