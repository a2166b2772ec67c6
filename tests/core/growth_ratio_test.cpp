#include "support/growth_ratio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zelk {
namespace {

// Burns this thread's processor for about `nanoseconds`.
void spin(double nanoseconds) {
  const double start = testing::threadCpuNanoseconds();
  while (testing::threadCpuNanoseconds() - start < nanoseconds) {
  }
}

// Time spent off the processor (waiting, or preempted by other work on a
// busy machine) does not count: the large run here waits five times as
// long as it works, which on the wall clock would read as superlinear
// growth.
TEST(GrowthRatio, CountsOnlyTheThreadsOwnProcessorTime) {
  const double ratio = testing::growthRatio([] { spin(200e3); },
                                            [] {
                                              spin(800e3);
                                              std::this_thread::sleep_for(std::chrono::milliseconds(4));
                                            });
  EXPECT_GT(ratio, 3.0);
  EXPECT_LT(ratio, 5.5);
}

}  // namespace
}  // namespace zelk
