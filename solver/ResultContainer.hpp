#pragma once

namespace acm {

// One split of the constant term, B·D = c, with both factorizations
// (A1·x + B)(C1·x + D) and (A2·x + B)(C2·x + D). The coefficients of x are NaN
// when the split has no real factorization.
struct resultContainer {
  double A1 = 0;
  double A2 = 0;
  double B = 0;
  double C1 = 0;
  double C2 = 0;
  double D = 0;
};

}  // namespace acm
