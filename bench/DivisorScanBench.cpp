#include "solver/DivisorScan.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace acm {
namespace {

// Each case is a count c * 100 with its root trunc(sqrt(c) * 100), as the
// solver pairs them at scale 100.
void scanAtScale100(benchmark::State& state, std::uint64_t count) {
    const auto root =
        static_cast<std::uint64_t>(std::sqrt(static_cast<double>(count) / 100.0) * 100.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanDivisors(count, root));
    }
    state.counters["root"] = static_cast<double>(root);
}

// x^2 + 5x + 6: count 600, root 244.
BENCHMARK_CAPTURE(scanAtScale100, smallQuadratic, 600);
// c = 963761198400, which has 4320 divisors.
BENCHMARK_CAPTURE(scanAtScale100, highlyCompositeC, 96376119840000);
// The largest prime below 10^18 is settled by Miller-Rabin alone.
BENCHMARK_CAPTURE(scanAtScale100, primeNear1e18, 999999999999999989);
// 999999937 * 1000000007: Pollard's rho has to split two 30-bit primes.
BENCHMARK_CAPTURE(scanAtScale100, semiprimeNear1e18, 999999943999999559);

}  // namespace
}  // namespace acm
