#pragma once
// How the cost of some work grows with its input, measured in one run so
// that a slow or busy machine slows every size alike: a ratio, never a time
// limit. The work is timed by the CPU time of the calling thread, so time
// spent waiting for a core on a busy machine counts for neither size.
#include <algorithm>
#include <ctime>
#include <functional>

namespace zelk::testing {

// The best time of `large` divided by the best time of `small`, each run
// `repetitions` times, alternating, so that a burst of load skews both.
// For an input four times as large, linear work gives about 4 and
// n log n work a little more; quadratic work gives about 16. On a machine
// busy with other tests one round can still come out high, so up to three
// rounds are measured and the lowest ratio counts: quadratic work stays far
// above the limit in every round.
inline double growthRatio(const std::function<void()>& small, const std::function<void()>& large,
                          int repetitions = 3) {
  constexpr int kRounds = 3;
  constexpr double kClearlyBelowAnyLimit = 6.0;
  const auto now = [] {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e9 + double(at.tv_nsec);
  };
  const auto time = [&now](const std::function<void()>& work) {
    const double start = now();
    work();
    return now() - start;
  };
  double lowest = 1e300;
  for (int round = 0; round < kRounds && lowest >= kClearlyBelowAnyLimit; ++round) {
    double smallBest = 1e300;
    double largeBest = 1e300;
    for (int i = 0; i < repetitions; ++i) {
      smallBest = std::min(smallBest, time(small));
      largeBest = std::min(largeBest, time(large));
    }
    lowest = std::min(lowest, largeBest / std::max(smallBest, 1.0));
  }
  return lowest;
}

}  // namespace zelk::testing
