#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/NaturalConstant.hpp"

namespace acm {

// An exact number as typed: (z · zConstants · zVariable^power) over
// (n · nConstants · nVariable^power), kept apart instead of divided out so that
// the steps can show and cancel the fraction.
class Digit {
 public:
  std::optional<double> z;  // absent: nothing was typed
  double n = 1;
  std::vector<NaturalConstant> zConstants;
  std::vector<NaturalConstant> nConstants;
  std::string zVariable;
  std::string nVariable;
  double powerOfZVariable = 0;
  double powerOfNVariable = 0;

  // z / n with the constants multiplied and divided in; variables are ignored.
  std::optional<double> value() const;

  void copyValues(const Digit& other) { *this = other; }

  bool operator==(const Digit&) const = default;
};

}  // namespace acm
