#include "database/sql/transaction.h"

#include "database/sql/database.h"

namespace zelk::sql {

Transaction::Transaction(Database& database) : m_database(&database), m_depth(database.beginLevel()) {}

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
  m_done = true;
  m_database->commitLevel(m_depth);
}

void Transaction::rollback() {
  if (m_done) return;
  m_database->checkInnermost(m_depth);
  m_done = true;
  m_database->rollbackLevel(m_depth);
}

}  // namespace zelk::sql
