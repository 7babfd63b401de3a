/*
 * Checks the static LaTeX formatters of NoluStringOutput. formatNumber renders a number with its
 * unit, constants and variable, and formatDigit renders a fraction in plain or as-entered sign
 * placement. variableLatex renders a Digit's variables with their powers, and polishLatex tidies
 * finished LaTeX text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/NoluStringOutput.hpp"

namespace acm {
namespace {

using Out = NoluStringOutput;

// Fixes the solver's arguments: no unit, constants or variable, and five fraction digits, as
// 0.6666… → "0.66667" shows. The first flag is set, which turns 2e12 into \infty.
std::string solverNumber(double value) { return Out::formatNumber("", {}, "", 5, true, false, value); }

// Negatives are parenthesised and magnitudes of 1e-11 print as "0". The cut to \infty lies between
// 1e12, which is still printed in full, and 2e12.
TEST(FormatNumber, SolverSettings) {
  const std::pair<double, const char*> cases[] = {
      {-2, "(-2)"},         {0.6666666666666663, "0.66667"}, {1e-11, "0"},     {-1e-11, "0"},
      {2e12, "\\infty"},    {-2e12, "-\\infty"},             {INFINITY, "\\infty"},
      {1234567.25, "1234567.25"}, {1e12, "1000000000000"},   {0.125, "0.125"}, {2.675, "2.675"},
  };
  for (auto [value, expected] : cases) EXPECT_EQ(solverNumber(value), expected) << value;
}

TEST(FormatNumber, ConstantsVariablesAndUnits) {
  const std::vector pi = {NaturalConstant::pi()};
  // A coefficient of 1 before a constant is dropped and a negative one is bracketed, so -1 gives
  // (-\pi) and -2 gives (-2\pi).
  EXPECT_EQ(Out::formatNumber("", pi, "", 5, true, false, 1), "\\pi");
  EXPECT_EQ(Out::formatNumber("", pi, "", 5, true, false, 2), "2\\pi");
  EXPECT_EQ(Out::formatNumber("", pi, "", 5, true, false, -1), "(-\\pi)");
  EXPECT_EQ(Out::formatNumber("", pi, "", 5, true, false, -2), "(-2\\pi)");
  EXPECT_EQ(Out::formatNumber("", {}, "x", 5, true, false, 1), "x");
  // The second flag decides how -1 before a variable is shown: set gives "-x", unset gives "(-1)
  // x".
  EXPECT_EQ(Out::formatNumber("", {}, "x", 5, true, true, -1), "-x");
  EXPECT_EQ(Out::formatNumber("", {}, "x", 5, true, false, -1), "(-1) x");
  EXPECT_EQ(Out::formatNumber("", {}, "x", 5, true, false, 3), "3 x");
  EXPECT_EQ(Out::formatNumber("cm", {}, "", 5, true, false, 3), "3 cm");
  // With the first flag unset, 2e12 is written out in digits instead of \infty.
  EXPECT_EQ(Out::formatNumber("", {}, "", 5, false, false, 2e12), "2000000000000");
}

Digit digit(double z, double n) {
  Digit d;
  d.z = z;
  d.n = n;
  return d;
}

// Plain mode puts any sign in front of the fraction. The as-entered mode (fifth argument) leaves
// it in the part where it was typed. Only n = 1 collapses to a bare number, so 3/-1 stays a
// fraction, and 0/5 shows as "0" only in plain mode.
TEST(FormatDigit, SignsFractionsAndAsEntered) {
  struct Case {
    Digit digit;
    const char* plain;
    const char* asEntered;
  };
  const Case cases[] = {
      {digit(3, 4), "\\frac{3}{4}", "\\frac{3}{4}"},
      {digit(-3, 4), "-\\frac{3}{4}", "\\frac{-3}{4}"},
      {digit(3, -4), "-\\frac{3}{4}", "\\frac{3}{-4}"},
      {digit(5, 1), "5", "5"},
      {digit(3, -1), "-\\frac{3}{1}", "\\frac{3}{-1}"},
      {digit(0, 5), "0", "\\frac{0}{5}"},
      {digit(1, 1234567), "\\frac{1}{1234570}", "\\frac{1}{1234570}"},
      {digit(2e13, 1), "\\infty", "\\infty"},
      {digit(-2e13, 3), "-\\infty", "-\\infty"},
      {digit(0.1234567891234, 1), "0.1234567891", "0.1234567891"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Out::formatDigit(c.digit, "", false, false, false, 10), c.plain);
    EXPECT_EQ(Out::formatDigit(c.digit, "", false, false, true, 10), c.asEntered);
  }
}

TEST(FormatDigit, ConstantsBracketsVariablesAndForcedFractions) {
  Digit piHalf = digit(1, 2);
  piHalf.zConstants = {NaturalConstant::pi()};
  EXPECT_EQ(Out::formatDigit(piHalf, "", false, false, false, 10), "\\frac{\\pi}{2}");
  Digit twoOverPi = digit(2, 1);
  twoOverPi.nConstants = {NaturalConstant::pi()};
  EXPECT_EQ(Out::formatDigit(twoOverPi, "", false, false, false, 10), "\\frac{2}{\\pi}");

  // The third argument brackets as follows: nullopt brackets only negatives, true brackets always,
  // and false never. A set fourth argument forces \frac{5}{1}.
  EXPECT_EQ(Out::formatDigit(digit(-3, 4), "", std::nullopt, false, false, 10), "\\left(-\\frac{3}{4}\\right)");
  EXPECT_EQ(Out::formatDigit(digit(3, 4), "", std::nullopt, false, false, 10), "\\frac{3}{4}");
  EXPECT_EQ(Out::formatDigit(digit(3, 4), "", true, false, false, 10), "\\left(\\frac{3}{4}\\right)");
  EXPECT_EQ(Out::formatDigit(digit(5, 1), "", false, true, false, 10), "\\frac{5}{1}");
  EXPECT_EQ(Out::formatDigit(digit(5, 1), "m", false, false, false, 10), "5 m");

  Digit x = digit(1, 1);
  x.zVariable = "x";
  x.powerOfZVariable = 1;
  // The variable text starts with a blank, so coefficient 1 leaves " x", -1 leaves "- x" and 3
  // leaves "3  x" with two blanks.
  EXPECT_EQ(Out::formatDigit(x, "", false, false, false, 10), " x");
  x.z = -1;
  EXPECT_EQ(Out::formatDigit(x, "", false, false, false, 10), "- x");
  x.z = 3;
  EXPECT_EQ(Out::formatDigit(x, "", false, false, false, 10), "3  x");
}

TEST(VariableLatex, NumeratorDenominatorAndPowers) {
  Digit squared;
  squared.zVariable = "x";
  squared.powerOfZVariable = 2;
  // A power of 2 prints as "2.0" and a power of 1 is omitted. A denominator-only variable becomes
  // \frac{1}{y}, and a Digit without variables gives no value.
  EXPECT_EQ(Out::variableLatex(squared), " x^{2.0}");
  Digit overY;
  overY.nVariable = "y";
  overY.powerOfNVariable = 1;
  EXPECT_EQ(Out::variableLatex(overY), "\\frac{1}{y}");
  overY.zVariable = "x";
  overY.powerOfZVariable = 0.5;
  EXPECT_EQ(Out::variableLatex(overY), "\\frac{x^{0.5}}{y}");
  EXPECT_FALSE(Out::variableLatex(Digit()));
}

// Trailing ".0" is removed, "*" becomes \cdot, and doubled signs merge. Bare parentheses become
// \left/\right unless they close a roman-numeral label such as "II)". Whitespace is collapsed, a
// coefficient 1 before x is dropped, and a 0x term is removed.
TEST(PolishLatex, NormalisesNoiseSignsAndParentheses) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.0x^2 + 5.0x + 6.0", "1x^2 + 5x + 6"},
      {"2 * 3", "2 \\cdot 3"},
      {"a = +b", "a =b"},
      {"x - -3", "x +3"},
      {"x +-3", "x -3"},
      {"(2)(3)", "\\left(2\\right)\\left(3\\right)"},
      {"\\left(2\\right)", "\\left(2\\right)"},
      {"II) x", "II) x"},
      {"IV) (x)", "IV) \\left(x\\right)"},
      {"\\color{#5774f7}{x}", "\\;\\color{#5774f7}{x}"},
      {"2.05", "2.05"},
      {"2.05 + 3.0", "2.05 + 3"},
      {"  \t a  b \t", "a b"},
      {"a\\quad b", "a\\quad  b"},  // a pass ends with the blank that \quad adds
      {"1.0\\quad x", "1\\quad  x"},
      {"a + 1x", "a +x"},
      {"a + 0x + 1", "a + 1"},
      {"", ""},
  };
  for (auto [input, expected] : cases) EXPECT_EQ(Out::polishLatex(input), expected) << input;
}

// Running the polish twice must give the same text as running it once.
TEST(PolishLatex, IsStableOnItsOwnOutput) {
  const char* inputs[] = {"0.25x^2 + 1.5x + 2.25", "\\quad ... = (0.66667x + 2)(1.5x + 3)", "x^2 + -5.0x + 6.0"};
  for (const char* input : inputs) {
    std::string once = Out::polishLatex(input);
    EXPECT_EQ(Out::polishLatex(once), once) << input;
  }
}

}  // namespace
}  // namespace acm
