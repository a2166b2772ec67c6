// Validating a 20,000-step chain declared in reverse (every step waits for
// the one after it) against the same chain declared in order, in the same
// run. The counter `ratio_reverse_vs_forward` stays near 1; a search for the
// next ready step from the start of the list makes it grow with the length.
//
// What scripts/bench-check reads:
// bench-check: BM_ValidateLongChain ratio_reverse_vs_forward <= 1.5
#include "workflow/workflow_validation_service.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kSteps = 20'000;

zelk::WorkflowDefinition chain(bool reverse) {
  zelk::WorkflowDefinition definition;
  definition.name = QStringLiteral("Chain");
  for (int n = 0; n < kSteps; ++n) {
    const int i = reverse ? kSteps - 1 - n : n;
    QStringList dependencies;
    if (i > 0) dependencies.append(QStringLiteral("s%1").arg(i - 1));
    definition.steps.push_back({QStringLiteral("s%1").arg(i), QStringLiteral("manual.noop"), dependencies, {}});
  }
  return definition;
}

void BM_ValidateLongChain(benchmark::State& state) {
  const zelk::WorkflowValidationService service({QStringLiteral("manual.noop")}, {});
  const zelk::WorkflowDefinition reverse = chain(true);
  const zelk::WorkflowDefinition forward = chain(false);
  // Each once untimed first: in a new process the first call also pays for
  // the memory it touches first, and the reverse chain is timed first.
  benchmark::DoNotOptimize(service.validate(reverse));
  benchmark::DoNotOptimize(service.validate(forward));
  double reverseSeconds = 0;
  double forwardSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(service.validate(reverse));
    reverseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(service.validate(forward));
    forwardSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["reverse_seconds"] = reverseSeconds / static_cast<double>(state.iterations());
  state.counters["ratio_reverse_vs_forward"] = reverseSeconds / forwardSeconds;
}

}  // namespace

BENCHMARK(BM_ValidateLongChain)->Unit(benchmark::kMillisecond)->Iterations(3);
