/*
 * Checks how a Digit yields its value and how NoluMathOperation::cancelDown reduces a fraction.
 * cancelDown divides both parts by a common divisor, drops a constant that both sides share, and
 * returns the reduced Digit, the divisor and a LaTeX trace. When nothing can be cancelled it
 * returns an empty result instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Digit.hpp"
#include "core/NoluMathOperation.hpp"

namespace acm {
namespace {

// Builds a bare fraction z/n with optional constant lists for the numerator (zc) and the
// denominator (nc); the lists are moved into the Digit.
Digit fraction(double z, double n, std::vector<NaturalConstant> zc = {}, std::vector<NaturalConstant> nc = {}) {
  Digit d;
  d.z = z;
  d.n = n;
  d.zConstants = std::move(zc);
  d.nConstants = std::move(nc);
  return d;
}

TEST(Digit, ValueDividesOutConstantsAndIsAbsentWithoutNumerator) {
  EXPECT_FALSE(Digit().value());
  // Numerator constants multiply and denominator constants divide: 3/4 with π gives 0.75π, 1/2
  // over e gives 0.5/e; a default Digit has no numerator, so value() is empty.
  EXPECT_DOUBLE_EQ(*fraction(3, 4, {NaturalConstant::pi()}).value(), 0.75 * M_PI);
  EXPECT_DOUBLE_EQ(*fraction(1, 2, {}, {NaturalConstant::e()}).value(), 0.5 / M_E);
}

// Expected outcome per input: the reduced z and n, the divisor used, how many constants remain on
// both sides together, and the exact LaTeX.
struct CancelCase {
  Digit digit;
  double z, n;
  std::int64_t divisor;
  size_t constantsLeft;
  const char* latex;
};

TEST(CancelDown, ReducesByGcdAndCommonConstant) {
  const auto pi = NaturalConstant::pi();
  // 6/-4 takes divisor -2 so the denominator turns positive: 6/-2 = -3, -4/-2 = 2. For 0/5
  // gcd(0,5) = 5 gives 0/1. For 4.5/6 the whole parts 4 and 6 give divisor 2, so 4.5/2 = 2.25. A π
  // on both sides is removed from both.
  const CancelCase cases[] = {
      {fraction(4, 6), 2, 3, 2, 0, "\\frac{4 : 2}{6 : 2} =  \\frac{2}{3}"},
      {fraction(6, -4), -3, 2, -2, 0, "\\frac{6 : (-2)}{(-4) : (-2)} =  \\left(-\\frac{3}{2}\\right)"},
      {fraction(0, 5), 0, 1, 5, 0, "\\frac{0 : 5}{5 : 5} =  0"},
      {fraction(2, 4, {pi}, {pi}), 1, 2, 2, 0, "\\frac{2\\pi : 2\\pi}{4\\pi : 2\\pi} =  \\frac{1}{2}"},
      {fraction(1, 1, {pi}, {pi}), 1, 1, 1, 0, "\\frac{\\pi : \\pi}{\\pi : \\pi} =  1"},
      {fraction(4.5, 6), 2.25, 3, 2, 0, "\\frac{4.5 : 2}{6 : 2} =  \\frac{2.25}{3}"},
  };
  NoluMathOperation math;
  for (const auto& c : cases) {
    auto result = math.cancelDown(c.digit);
    ASSERT_TRUE(result) << c.latex;
    EXPECT_EQ(*result->reduced.z, c.z) << c.latex;
    EXPECT_EQ(result->reduced.n, c.n) << c.latex;
    EXPECT_EQ(result->divisor, c.divisor) << c.latex;
    EXPECT_EQ(result->reduced.zConstants.size() + result->reduced.nConstants.size(), c.constantsLeft);
    EXPECT_EQ(result->latex, c.latex);
  }
}

TEST(CancelDown, AnswersNothingWhenThereIsNothingToCancel) {
  Digit noNumerator;
  Digit variableOnly = fraction(3, 5);
  variableOnly.zVariable = "x";
  // Each of these must give an empty result, so the loop only checks that no value is returned.
  const Digit cases[] = {
      fraction(3, -4),                      // divisor ±1: the sign pass moves it
      fraction(2.5, 5),                     // gcd(5, 2) = 1
      fraction(1, 1e20),                    // beyond 64-bit integers
      fraction(9.3e18, 3),                  // numerator beyond 64-bit integers
      fraction(INFINITY, 3),                // not finite
      fraction(3, NAN),                     // not finite
      noNumerator,
      variableOnly,
  };
  NoluMathOperation math;
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_FALSE(math.cancelDown(cases[i])) << "case " << i;
}

TEST(CancelDown, DifferentConstantsStayWhileTheNumbersCancel) {
  NoluMathOperation math;
  // The numbers 2/4 still reduce, but π over e is no shared constant, so each side keeps its own.
  auto mixed = math.cancelDown(fraction(2, 4, {NaturalConstant::pi()}, {NaturalConstant::e()}));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->reduced.zConstants, std::vector{NaturalConstant::pi()});
  EXPECT_EQ(mixed->reduced.nConstants, std::vector{NaturalConstant::e()});
}

// A fraction of two parts below 1 has whole parts 0 and 0; it must keep its
// value instead of being divided by their undefined gcd.
TEST(CancelDown, FractionalPartsBelowOneKeepTheirValue) {
  const auto pi = NaturalConstant::pi();
  NoluMathOperation math;
  // Whole parts 0 and 0 give divisor 1, and the matching π pair still cancels; 0.3/0.5 has neither
  // a usable divisor nor constants, so it returns nothing.
  auto result = math.cancelDown(fraction(1e-7, 3e-7, {pi}, {pi}));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->divisor, 1);
  EXPECT_TRUE(result->reduced.zConstants.empty());
  EXPECT_NEAR(*result->reduced.value(), 1.0 / 3, 1e-15);
  EXPECT_FALSE(math.cancelDown(fraction(0.3, 0.5)));
}

}  // namespace
}  // namespace acm
