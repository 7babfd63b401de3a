/*
 * Evaluates a digit numerically as z over n, scaled by its constants; when nothing was typed there
 * is no value.
 */
#include "core/Digit.hpp"

namespace acm {

std::optional<double> Digit::value() const {
  if (!z) return std::nullopt;
  double result = *z / n;
  for (const auto& constant : zConstants) result *= constant.value;
  for (const auto& constant : nConstants) result /= constant.value;
  return result;
}

}  // namespace acm
