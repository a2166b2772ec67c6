#pragma once
#include "core/errors.h"
#include "project_store/commands/transaction_coordinator.h"

#include <QStringList>

namespace zelk::testing {

// A stand-in for the project database's transactions: writes made through
// `write` while a transaction runs become visible in `committed()` only when
// the action succeeds, and vanish when it fails.
class FakeTransactionCoordinator final : public TransactionCoordinator {
 public:
  QCoro::Task<void> run(std::function<QCoro::Task<void>()> action) override {
    ++m_runs;
    if (m_inTransaction) throw StateError(QStringLiteral("nested transaction"));
    m_inTransaction = true;
    m_pending.clear();
    try {
      co_await action();
    } catch (...) {
      m_inTransaction = false;
      m_pending.clear();
      ++m_rollbacks;
      throw;
    }
    m_inTransaction = false;
    m_committed += m_pending;
    m_pending.clear();
  }

  void write(const QString& change) {
    if (!m_inTransaction) throw StateError(QStringLiteral("write outside a transaction: ") + change);
    m_pending.push_back(change);
  }

  bool inTransaction() const { return m_inTransaction; }
  int runs() const { return m_runs; }
  int rollbacks() const { return m_rollbacks; }
  const QStringList& committed() const { return m_committed; }

 private:
  bool m_inTransaction = false;
  int m_runs = 0;
  int m_rollbacks = 0;
  QStringList m_pending;
  QStringList m_committed;
};

}  // namespace zelk::testing
