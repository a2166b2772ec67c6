#include "core/async/async_mutex.h"
#include "core/errors.h"
#include "support/async/blocking_wait.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;

QCoro::Task<int> section(std::shared_ptr<QList<int>> log, std::optional<SharedFuture<void>> gate, int id, bool fail) {
  log->push_back(id);
  if (gate) co_await *gate;
  log->push_back(-id);
  if (fail) throw StateError(QStringLiteral("section %1 failed").arg(id));
  co_return id * 10;
}

TEST(AsyncMutex, RunsSectionsOneAfterAnotherInCallOrder) {
  AsyncMutex mutex;
  auto log = std::make_shared<QList<int>>();
  Completer<void> gate;
  std::vector<QCoro::Task<int>> tasks;
  tasks.push_back(mutex.run([=] { return section(log, gate.future(), 1, false); }));
  for (int id = 2; id <= 5; ++id) tasks.push_back(mutex.run([=] { return section(log, std::nullopt, id, id == 3); }));

  drainEvents();
  EXPECT_EQ(*log, QList<int>{1});  // the first holds the mutex, the rest wait
  EXPECT_TRUE(mutex.isLocked());

  gate.complete();
  EXPECT_EQ(blockingWait(std::move(tasks[0])), 10);
  EXPECT_EQ(blockingWait(std::move(tasks[1])), 20);
  EXPECT_THROW(blockingWait(std::move(tasks[2])), StateError);  // its failure does not block the next ones
  EXPECT_EQ(blockingWait(std::move(tasks[3])), 40);
  EXPECT_EQ(blockingWait(std::move(tasks[4])), 50);
  EXPECT_EQ(*log, (QList<int>{1, -1, 2, -2, 3, -3, 4, -4, 5, -5}));
  EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, AnActionThatThrowsBeforeItsTaskReleasesTheMutex) {
  AsyncMutex mutex;
  auto refused = mutex.run([]() -> QCoro::Task<int> { throw StateError(QStringLiteral("refused")); });
  EXPECT_THROW(blockingWait(std::move(refused)), StateError);
  EXPECT_FALSE(mutex.isLocked());
  auto log = std::make_shared<QList<int>>();
  EXPECT_EQ(blockingWait(mutex.run([=] { return section(log, std::nullopt, 7, false); })), 70);
}

}  // namespace
}  // namespace zelk
