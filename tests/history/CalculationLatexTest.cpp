#include <gtest/gtest.h>

#include "core/NoluStringOutput.hpp"
#include "history/CalculationLatex.hpp"

namespace acm {
namespace {

TEST(CalculationLatexLine, WritesTheTypedQuadraticPolished) {
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"1", "5", "6", "1x^2 + 5x + 6"},
      {"0.25", "1.5", "2.25", "0.25x^2 + 1.5x + 2.25"},
      {"1", "-5", "6", "1x^2 -5x + 6"},
      {"1/2", "3", "-4/6", "\\frac{1}{2}x^2 + 3x -\\frac{4}{6}"},
      {"2π", "x", "1", "2\\pix^2 + xx + 1"},  // b = x makes b·x = x·x
  };
  for (auto [a, b, c, expected] : cases) {
    EXPECT_EQ(calculationLatexLine(a, b, c), std::optional<std::string>(expected)) << a << " " << b << " " << c;
  }
}

// The example record's line and a typed 0.25, 1.5, 2.25 must be the same text,
// so that the history keeps one entry for both.
TEST(CalculationLatexLine, MatchesTheExampleLine) {
  EXPECT_EQ(calculationLatexLine("0.25", "1.5", "2.25"),
            NoluStringOutput::polishLatex("0.25x^2 + 1.5x + 2.25"));
}

TEST(CalculationLatexLine, NothingForUnreadableOrEmptyTexts) {
  EXPECT_FALSE(calculationLatexLine("1", "1/0", "1"));
  EXPECT_FALSE(calculationLatexLine("1", "", "1"));
  EXPECT_FALSE(calculationLatexLine("1", "()", "1"));
}

}  // namespace
}  // namespace acm
