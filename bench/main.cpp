#include "core/platform/heap_reuse.h"

#include <benchmark/benchmark.h>

// The program's own allocator settings, so that every benchmark measures
// memory as the program uses it.
int main(int argc, char** argv) {
  zelk::keepFreedHeapForReuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
