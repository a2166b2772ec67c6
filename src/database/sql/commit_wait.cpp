#include "database/sql/commit_wait.h"

#include "core/async/delay.h"
#include "core/errors.h"
#include "database/sql/database.h"
#include "database/sql/log_flusher.h"

#include <chrono>

namespace zelk::sql {

namespace {

constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

QCoro::Task<void> writesCommitted(Database& database) {
  // Only a scope held across waits is open between turns: its owner's
  // commit (or its rollback, after which others' writes run again) ends it.
  while (database.transactionDepth() > 0 && !database.isClosed()) co_await async::delay(kPollInterval);
  // A close rolls an open transaction back, and with it what was written.
  if (database.isClosed()) throw StateError(QStringLiteral("The database closed before the writes were committed"));
  co_await LogFlusher::durable(database.logFlusher());
}

QCoro::Task<void> writesDurable(Database& database) {
  // A closed database flushed everything at its close.
  co_await LogFlusher::durable(database.logFlusher());
}

}  // namespace zelk::sql
