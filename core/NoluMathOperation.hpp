#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Digit.hpp"

namespace acm {

struct CancelDownResult {
  Digit reduced;
  std::string latex;     // "\frac{4 : 2}{6 : 2} =  \frac{2}{3}"
  std::int64_t divisor;  // signed so that the reduced denominator is positive
};

// Exact arithmetic on digits. Stateless; one instance per app is enough.
class NoluMathOperation {
 public:
  // Cancels a fraction by the gcd of its whole parts and by a constant that
  // numerator and denominator share. Nothing when there is nothing to cancel
  // or a part is absent, not finite or beyond 64-bit integers.
  std::optional<CancelDownResult> cancelDown(const Digit& digit) const;
};

}  // namespace acm
