/*
 * Ties each scope to one level of the database: the constructor opens the level and keeps its
 * depth, and commit(), rollback() or the destructor ends it. HeldTransactionEntry works alike,
 * with a hold number it hands back on leaving.
 */
#include "database/sql/transaction.h"

#include "database/sql/database.h"

#include <utility>

namespace zelk::sql {

Transaction::Transaction(Database& database, Kind kind)
    : m_database(&database), m_depth(database.beginLevel(kind == Kind::HeldAcrossWaits)) {}

Transaction::~Transaction() {
  if (m_done) return;
  try {
    m_database->rollbackLevel(m_depth);
  } catch (...) {
    // Already failing or closed; the connection's own state is what counts.
  }
}

void Transaction::commit() {
  if (m_done) return;
  m_database->checkInnermost(m_depth);
  // Set before the call, so a commitLevel() that throws leaves the scope ended and the destructor
  // does not roll back. A throw from checkInnermost() leaves it active.
  m_done = true;
  m_database->commitLevel(m_depth);
}

void Transaction::rollback() {
  if (m_done) return;
  m_database->checkInnermost(m_depth);
  m_done = true;
  m_database->rollbackLevel(m_depth);
}

HeldTransactionEntry::~HeldTransactionEntry() { leave(); }

HeldTransactionEntry::HeldTransactionEntry(HeldTransactionEntry&& other) noexcept
    : m_database(std::exchange(other.m_database, nullptr)), m_hold(std::exchange(other.m_hold, 0)) {}

HeldTransactionEntry& HeldTransactionEntry::operator=(HeldTransactionEntry&& other) noexcept {
  if (this != &other) {
    leave();
    m_database = std::exchange(other.m_database, nullptr);
    m_hold = std::exchange(other.m_hold, 0);
  }
  return *this;
}

void HeldTransactionEntry::leave() {
  if (m_database != nullptr) m_database->leaveHeld(m_hold);
  // The null pointer marks the entry as left, so a later leave() does nothing.
  m_database = nullptr;
}

}  // namespace zelk::sql
