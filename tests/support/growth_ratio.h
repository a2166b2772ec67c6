#pragma once
// How the cost of some work grows with its input, measured in one run so
// that a slow machine slows every size alike: a ratio, never a time limit.
#include <time.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <functional>

namespace zelk::testing {

// The processor time this thread has used, in nanoseconds. Other processes
// and threads on a busy machine delay the work but add nothing to it, so
// load cannot tip a ratio the way it tips the wall clock.
inline double threadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return 1e9 * double(now.tv_sec) + double(now.tv_nsec);
}

// The best time of `large` divided by the best time of `small`, each run
// `repetitions` times, alternating. For an input four times as large,
// linear work gives about 4 and n log n work a little more; quadratic work
// gives about 16.
//
// An optimised build does small work in well under a millisecond, where
// the clock's grain and a cold cache decide the ratio, so each measurement
// repeats its work as often as the small input needs to fill
// `kMeasuredAtLeastNs` (the large input is repeated as often). Up to three
// rounds are measured and the lowest ratio counts: a stray interrupt can
// lift one round, while quadratic work stays far above the limit in every
// round.
inline double growthRatio(const std::function<void()>& small, const std::function<void()>& large,
                          int repetitions = 3) {
  constexpr int kRounds = 3;
  constexpr double kClearlyBelowAnyLimit = 6.0;
  constexpr double kMeasuredAtLeastNs = 20e6;
  const auto time = [](const std::function<void()>& work, int times) {
    const double start = threadCpuNanoseconds();
    for (int i = 0; i < times; ++i) work();
    return threadCpuNanoseconds() - start;
  };
  // Each input runs once untimed first: memory touched for the first time
  // costs far more than memory used again (on a virtual machine, many times
  // more), and the allocator keeps what a run freed for the next only once
  // it has seen that size. Neither is a property of the work.
#if defined(__GLIBC__)
  // glibc hands a block above its mmap threshold (128 KB at first) back to
  // the system when it is freed, and trims the heap's free top, so a large
  // input's buffers are fresh memory on every call: page faults that grow
  // with the input and, on a virtual machine, can cost more than the work.
  // Keeping freed memory in the heap for the test's life measures the work.
  // (The sanitizers' allocator ignores these settings and keeps its own.)
  static const bool keepFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    return true;
  }();
  (void)keepFreedMemory;
#endif
  large();
  small();
  int times = 1;
  for (double once = time(small, 1); once * times < kMeasuredAtLeastNs && times < (1 << 16);) {
    times = int(std::min(double(1 << 16), kMeasuredAtLeastNs / std::max(once, 1e3))) + 1;
    once = time(small, times) / times;
  }
  double lowest = 1e300;
  for (int round = 0; round < kRounds && lowest >= kClearlyBelowAnyLimit; ++round) {
    double smallBest = 1e300;
    double largeBest = 1e300;
    for (int i = 0; i < repetitions; ++i) {
      smallBest = std::min(smallBest, time(small, times));
      largeBest = std::min(largeBest, time(large, times));
    }
    lowest = std::min(lowest, largeBest / std::max(smallBest, 1.0));
  }
  return lowest;
}

}  // namespace zelk::testing
