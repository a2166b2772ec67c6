// A throttle lets only its turns run at once, and the jobs beyond them wait
// in its own queue, not on the shared workers.
#include "core/async/worker.h"
#include "core/async/worker_throttle.h"
#include "support/async/blocking_wait.h"
#include "support/async/held_workers.h"
#include "support/async/wait_until.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(WorkerThrottle, RunsOnlyItsTurnsAndHandsEachFreedTurnOn) {
  // One worker is left to everything else, however few the machine has (the
  // pool has at least two).
  const std::size_t turns = async::workerThreadLimit() - 1;
  async::WorkerThrottle throttle([turns] { return turns; });
  testing::HeldWorkers held(turns + 3, [&throttle](std::function<void()> job) { throttle.post(std::move(job)); });
  ASSERT_TRUE(held.waitUntilRunning(turns));
  // A job waiting for a turn on a shared worker would hold the last one, and
  // this job would never run; whatever went to the shared queue went before
  // it, so once it has run they have all started.
  QCoro::Task<int> after = async::runOnWorker([] { return 1; });
  EXPECT_EQ(testing::blockingWait(std::move(after)), 1);
  EXPECT_EQ(held.running(), turns);
  held.release();
  // Each freed turn starts a waiting job, to the last.
  testing::HeldWorkers more(turns + 1, [&throttle](std::function<void()> job) { throttle.post(std::move(job)); });
  EXPECT_TRUE(more.waitUntilRunning(turns));
}

}  // namespace
}  // namespace zelk
