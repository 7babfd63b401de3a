// The number texts on the solver's hot path against ICU, on a mix of values
// like the solver's: whole numbers, short decimals and irrational-looking
// quotients. Each benchmark formats the whole mix once per iteration; run
// with repetitions so that the medians can be compared, e.g.
//   build/release/acmethod_bench --benchmark_filter=NumberText
// and compare the "median" rows (items_per_second is per value).
#include "core/NumberText.hpp"

#include <benchmark/benchmark.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 9;

const std::vector<double>& valueMix() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(2024);
    std::vector<double> v;
    constexpr int kCount = 3000;
    constexpr double kDivisors[] = {2, 4, 10, 100};
    v.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      const auto n = static_cast<double>(rng() % 2001) - 1000;
      switch (i % 3) {
        case 0:  // whole numbers
          v.push_back(n);
          break;
        case 1:  // short decimals: halves, quarters, tenths, hundredths
          v.push_back(n / kDivisors[rng() % 4]);
          break;
        default:  // irrational-looking: quotients and roots
          v.push_back(rng() % 2 ? n / static_cast<double>(rng() % 997 + 3) : std::sqrt(std::fabs(n) + 2));
          break;
      }
    }
    return v;
  }();
  return values;
}

void setCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(valueMix().size()));
}

void BM_NumberText_DecimalPlaces(benchmark::State& state) {
  const auto& values = valueMix();
  for (auto _ : state) {
    int sum = 0;
    for (double x : values) sum += acm::decimalPlaces(x);
    benchmark::DoNotOptimize(sum);
  }
  setCounters(state);
}

void BM_NumberText_DecimalText5(benchmark::State& state) {
  const auto& values = valueMix();
  for (auto _ : state) {
    for (double x : values) {
      std::string text = acm::decimalText(x, 5);
      benchmark::DoNotOptimize(text.data());
    }
  }
  setCounters(state);
}

// ICU as the app used it: the en_US formatter with 5 (or 12) fraction
// digits, built once, then the grouping commas removed from the UTF-8 text.
icu::number::LocalizedNumberFormatter icuFormatter(int k) {
  return icu::number::NumberFormatter::withLocale("en_US")
      .precision(icu::number::Precision::maxFraction(k))
      .roundingMode(UNUM_ROUND_HALFEVEN);
}

void BM_NumberText_IcuDecimalText5(benchmark::State& state) {
  const auto& values = valueMix();
  const auto formatter = icuFormatter(5);
  for (auto _ : state) {
    for (double x : values) {
      UErrorCode status = U_ZERO_ERROR;
      std::string text;
      formatter.formatDouble(x, status).toString(status).toUTF8String(text);
      std::erase(text, ',');
      benchmark::DoNotOptimize(text.data());
    }
  }
  setCounters(state);
}

// decimalPlaces as defined: ICU's 12-digit grouped text, read back.
void BM_NumberText_IcuDecimalPlaces(benchmark::State& state) {
  const auto& values = valueMix();
  const auto formatter = icuFormatter(12);
  for (auto _ : state) {
    int sum = 0;
    for (double x : values) {
      UErrorCode status = U_ZERO_ERROR;
      std::string text;
      formatter.formatDouble(x, status).toString(status).toUTF8String(text);
      const auto point = text.find('.');
      if (point != std::string::npos && text.find(',') == std::string::npos)
        sum += static_cast<int>(text.size() - point - 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  setCounters(state);
}

BENCHMARK(BM_NumberText_DecimalPlaces)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_NumberText_IcuDecimalPlaces)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_NumberText_DecimalText5)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_NumberText_IcuDecimalText5)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
