#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/NaturalConstant.hpp"

namespace acm {

// One side of a typed fraction: "2π", "-x", "0.5".
struct NumberPart {
  double value = 0;
  std::vector<NaturalConstant> constants;
  std::string variable;
  double powerOfVariable = 0;
};

struct InputError {
  std::string key;
};

// Reads a number part: an optional sign, a decimal number with "." as its
// point, then at most one natural constant or one letter, last. A lone
// constant or letter stands for 1 of it.
std::variant<NumberPart, InputError> readNumberPart(std::string_view text);

// Reads a plain decimal number: optional sign, digits with at most one point,
// at least one digit, nothing else.
std::optional<double> readDecimal(std::string_view text);

}  // namespace acm
