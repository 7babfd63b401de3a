// Whole calculations as the input screen runs them: parse, search, choice
// and every step, including the further factorizations.
#include <benchmark/benchmark.h>

#include "solver/NoluACMethod.hpp"

namespace {

void solve(benchmark::State& state, const char* a, const char* b, const char* c) {
  acm::NoluStringOutput output;
  acm::NoluInputManager inputManager(output);
  size_t steps = 0;
  for (auto _ : state) {
    output.reset();
    acm::NoluACMethod solver(output, inputManager);
    auto result = solver.solve(a, 1, b, 2, c, 3);
    benchmark::DoNotOptimize(result);
    steps = output.solutionSteps.size();
  }
  state.counters["steps"] = static_cast<double>(steps);
}

// The everyday case: 27 candidates, an integer example.
BENCHMARK_CAPTURE(solve, x2_5x_6, "1", "5", "6")->Unit(benchmark::kMicrosecond);
// Fractions in every field: expansion and cancelling steps.
BENCHMARK_CAPTURE(solve, fractions, "1/2", "0.5", "3/-4")->Unit(benchmark::kMicrosecond);
// A constant term with 14,400 candidate splits.
BENCHMARK_CAPTURE(solve, c_963761198400, "1", "2000000", "963761198400")->Unit(benchmark::kMillisecond);
// Near the scan bound: count 8.98·10^17 has 103,680 divisors, and b is chosen
// so that every split is real, so the choice looks at all of them and the
// further factorizations list them all.
BENCHMARK_CAPTURE(solve, near_bound, "1", "200000000", "8976124847866176")->Unit(benchmark::kMillisecond);

}  // namespace
