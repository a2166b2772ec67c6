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
  async::WorkerThrottle throttle([] { return std::size_t{2}; });
  testing::HeldWorkers held(5, [&throttle](std::function<void()> job) { throttle.post(std::move(job)); });
  ASSERT_TRUE(held.waitUntilRunning(2));
  // Whatever of the five went to the shared queue went before this job, so
  // once it has run they have all started.
  QCoro::Task<int> after = async::runOnWorker([] { return 1; });
  EXPECT_EQ(testing::blockingWait(std::move(after)), 1);
  EXPECT_EQ(held.running(), 2u);
  held.release();
  // Each freed turn starts a waiting job, to the last.
  testing::HeldWorkers more(3, [&throttle](std::function<void()> job) { throttle.post(std::move(job)); });
  EXPECT_TRUE(more.waitUntilRunning(2));
}

}  // namespace
}  // namespace zelk
