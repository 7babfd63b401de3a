#pragma once

#include <string>

namespace acm {

// A constant that may multiply a typed number: its key in typed input, its
// LaTeX and its value.
struct NaturalConstant {
  std::string key;
  std::string latex;
  double value = 0;

  bool operator==(const NaturalConstant&) const = default;

  static const NaturalConstant& pi();
  static const NaturalConstant& e();
};

inline const NaturalConstant& NaturalConstant::pi() {
  static const NaturalConstant constant{"\u03c0", "\\pi", 3.141592653589793};
  return constant;
}

inline const NaturalConstant& NaturalConstant::e() {
  static const NaturalConstant constant{"e", "e", 2.718281828459045};
  return constant;
}

}  // namespace acm
