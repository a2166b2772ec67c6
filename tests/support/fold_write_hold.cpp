#include "support/fold_write_hold.h"

#include "database/sql/database.h"
#include "database/sql/fold_gate.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace zelk::testing {

FoldWriteHold::FoldWriteHold(sql::Database& database) : m_released(m_release.get_future().share()) {
  std::shared_ptr<sql::FoldGate> gate = database.foldGate().shared_from_this();
  const QByteArray path = QFile::encodeName(database.path());
  std::promise<void> inside;
  std::future<void> entered = inside.get_future();
  m_thread = std::thread([this, gate, path, inside = std::move(inside)]() mutable {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      sqlite3_close_v2(handle);
      inside.set_value();
      return;
    }
    bool told = false;
    gate->foldWrite(handle, [&] {
      m_holding = true;
      inside.set_value();
      told = true;
      m_released.wait_for(kLongestHold);
      m_holding = false;
      return true;
    });
    if (!told) inside.set_value();
    sqlite3_close_v2(handle);
  });
  entered.wait();
  EXPECT_TRUE(m_holding) << "the fold's write could not take the gate";
}

FoldWriteHold::~FoldWriteHold() {
  release();
  if (m_thread.joinable()) m_thread.join();
}

bool FoldWriteHold::holding() const { return m_holding; }

void FoldWriteHold::release() {
  try {
    m_release.set_value();
  } catch (const std::future_error&) {
    // Released already.
  }
}

}  // namespace zelk::testing
