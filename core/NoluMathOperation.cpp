#include "core/NoluMathOperation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/NoluStringOutput.hpp"

namespace acm {
namespace {

constexpr double kTwoToThe63 = 9223372036854775808.0;

// Euclid with C++'s remainder, which keeps the dividend's sign, as the
// divisor sign rule below expects.
std::int64_t gcdMagnitude(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    std::int64_t remainder = a % b;
    a = b;
    b = remainder;
  }
  return std::llabs(a);
}

}  // namespace

std::optional<CancelDownResult> NoluMathOperation::cancelDown(const Digit& digit) const {
  if (!digit.z || !std::isfinite(*digit.z) || std::fabs(*digit.z) >= kTwoToThe63) return std::nullopt;
  if (!std::isfinite(digit.n) || digit.n <= -kTwoToThe63 || digit.n >= kTwoToThe63) return std::nullopt;
  const double z = *digit.z;
  const double n = digit.n;

  std::int64_t g0 = gcdMagnitude(static_cast<std::int64_t>(n), static_cast<std::int64_t>(z));
  // Both whole parts are 0 when numerator and denominator lie in (-1, 1);
  // their gcd is undefined and dividing by 0 would destroy the number, so
  // such a digit can only have its constants cancelled.
  if (g0 == 0) g0 = 1;
  const int sign = n / static_cast<double>(g0) < 0 ? -1 : 1;
  const std::int64_t g = g0 * sign;

  std::vector<NaturalConstant> common;
  if (!digit.zConstants.empty() && digit.zConstants == digit.nConstants) common.push_back(digit.zConstants.front());

  if (std::llabs(g) <= 1 && common.empty()) return std::nullopt;

  Digit reduced;
  reduced.copyValues(digit);
  reduced.z = (z / static_cast<double>(g0)) * sign;
  reduced.n = (n / static_cast<double>(g0)) * sign;
  auto isCommon = [&](const NaturalConstant& constant) {
    return std::find(common.begin(), common.end(), constant) != common.end();
  };
  std::erase_if(reduced.zConstants, isCommon);
  std::erase_if(reduced.nConstants, isCommon);

  std::string latex = NoluStringOutput::cancelDownLatex(digit, common, g) + " =  " +
                      NoluStringOutput::formatDigit(reduced, "", std::nullopt, false, false, 10);
  return CancelDownResult{std::move(reduced), std::move(latex), g};
}

}  // namespace acm
