/*
 * Runs NoluACMethod end to end through the Calculator fixture, the way the input screen does. One
 * output collector and input manager last across calculations, and each calculation gets a new
 * solver. Tests compare the exact LaTeX steps for x² + 5x + 6, read the solver's public candidate
 * lists after a solve, and check several behaviours: how the chosen split depends on the
 * coefficients, where the candidate scale comes from, how an input with no real split ends, and
 * which error keys and field tags bad input gives. The solver fields are only read after solve has
 * run on that solver.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "solver/NoluACMethod.hpp"

namespace acm {
namespace {

// One app's shared collector and parser, and a fresh solver per calculation
// as the input screen makes them.
struct Calculator {
  NoluStringOutput output;
  NoluInputManager inputManager{output};
  std::unique_ptr<NoluACMethod> solver;

  // Resetting the shared output first keeps steps from the previous calculation out of this one.
  // The tags 1, 2 and 3 let errors name the field of a, b or c.
  SolveResult solve(const std::string& a, const std::string& b, const std::string& c) {
    output.reset();
    solver = std::make_unique<NoluACMethod>(output, inputManager);
    return solver->solve(a, 1, b, 2, c, 3);
  }
  // On an error this records the failure and returns an empty SolveSuccess, so later checks in the
  // test fail instead of throwing.
  SolveSuccess solved(const std::string& a, const std::string& b, const std::string& c) {
    auto result = solve(a, b, c);
    EXPECT_TRUE(std::holds_alternative<SolveSuccess>(result)) << a << " " << b << " " << c;
    return std::holds_alternative<SolveSuccess>(result) ? std::get<SolveSuccess>(result) : SolveSuccess{};
  }
};

using Steps = std::vector<std::pair<std::string, std::string>>;

// Flattening steps to title and LaTeX pairs lets whole steps be compared and printed by EXPECT_EQ.
Steps pairs(const std::vector<SolutionStep>& steps) {
  Steps list;
  for (const auto& step : steps) list.emplace_back(step.title, step.latexString);
  return list;
}

TEST(Solver, WholeSolutionOfXSquaredPlus5XPlus6) {
  Calculator calculator;
  auto result = calculator.solved("1", "5", "6");
  const Steps expected = {
      {"Your Input", "ax^{2} + bx + c = (? + ?)(? + ?)"},
      {"Step 1    Your Input",
       "\\begin{eqalign}&1.0x^2 + 5.0x + 6.0 = Ax^2 + Bx + C \\\\& A = 1.0 \\quad B = 5.0 \\quad C = 6.0 "
       "\\end{eqalign}"},
      {"Step 2    AC Method",
       "\\begin{eqalign} ?_1 \\cdot ?_2 = &\\,A \\cdot C \\\\ ?_1 + ?_2 = &\\,B \\end{eqalign}"},
      {"Step 3    Insert", "\\begin{eqalign} ?_1 \\cdot ?_2 & = 1.0 \\cdot 6.0 \\\\ ?_1 + ?_2 & = 5.0 \\end{eqalign}"},
      {"Step 4    Calculate", "\\begin{eqalign} 3 \\cdot 2 & = 6 \\\\ 3 + 2 & = 5.0 \\end{eqalign}"},
      {"", "\\begin{eqalign} ?_1 = & \\, 3 \\\\ ?_2 = & \\, 2 \\end{eqalign}"},
      {"Step 5    Your Input",
       "1.0x^2 + \\color{#5774f7}{5.0x} + 6.0 = 1.0x^2 + \\color{#5774f7}{?_1 x + ?_2 x} + 6.0"},
      {"Step 6    Insert",
       "\\begin{eqalign}&=1.0x^2 + \\color{#5774f7}{?_1 x} + \\color{#bf5afa}{?_2 x} + 6.0 \\\\&=1.0x^2 + "
       "\\color{#5774f7}{3x} + \\color{#bf5afa}{2x} + 6.0 \\end{eqalign}"},
      {"Step 7    Convert",
       "\\begin{eqalign}&= \\color{#5774f7}{1.0x^2 + 3x} + \\color{#bf5afa}{2x + 6.0} \\\\&= "
       "\\color{#5774f7}{1x(1x + 3)} + \\color{#bf5afa}{2(1x + 3)} \\end{eqalign}"},
      {"Step 8    Convert",
       "\\begin{eqalign}&= \\color{#5774f7}{1x}\\color{#bf5afa}{(1x + 3)} + "
       "\\color{#5774f7}{2}\\color{#bf5afa}{(1x + 3)} \\\\&= \\color{#5774f7}{(1x + 2)}\\color{#bf5afa}{(1x + 3)} "
       "\\end{eqalign}"},
      {"Step 9    Result", "1.0x^2 + 5.0x + 6.0 = (1x + 2)(1x + 3) "},
      {"More results", "\\quad ... = (0.66667x + 2)(1.5x + 3)"},
      {"", "\\quad ... = (0.005x + 0.01)(200x + 600)"},
      {"", "\\quad ... = (0.00333x + 0.01)(300x + 600)"},
  };
  auto steps = pairs(result.solutionSteps);
  // The parser's step, nine numbered steps and one continuation, the other
  // solution of the chosen split, then both solutions of the 26 other splits.
  ASSERT_EQ(steps.size(), 11u + 1 + 2 * 26);
  // Only the first fourteen entries are compared exactly; the further factorizations are checked
  // only for their form.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(steps[i], expected[i]) << "step " << i;
  for (size_t i = expected.size(); i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, "") << "only the first further factorization has a title";
    EXPECT_TRUE(steps[i].second.starts_with("\\quad ... = (")) << steps[i].second;
  }
  // All three coefficients are typed as whole numbers, so withFraction stays false.
  EXPECT_EQ(std::tuple(result.a, result.b, result.c, result.withFraction), std::tuple(1.0, 5.0, 6.0, false));
}

TEST(Solver, CandidatesOfXSquaredPlus5XPlus6) {
  Calculator calculator;
  calculator.solved("1", "5", "6");
  const auto& solver = *calculator.solver;
  // At scale 100 the count is 600 and the root is trunc(sqrt(6)·100) = 244. The 24 divisors of 600
  // plus 61, 122 and 244 from the root make 27 candidates, each B being a divisor divided by 100.
  ASSERT_EQ(solver.allTmps->size(), 27u);
  std::vector<double> firstB;
  for (size_t i = 0; i < 8; ++i) firstB.push_back((*solver.allTmps)[i].B);
  EXPECT_EQ(firstB, (std::vector<double>{0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.08, 0.1}));
  EXPECT_EQ(solver.allTmps->back().B, 6);
  // One fewer than the candidates.
  EXPECT_EQ(solver.allResults->size(), 26u);
  EXPECT_EQ(solver.choosenExample->B, 2);
  EXPECT_EQ(solver.choosenExample->D, 3);
}

// Holds the expected B and D of the chosen split and whether its A1/C1 or A2/C2 pair is used, with
// that pair's values. A NaN in A and C skips the pair check.
struct ChoiceCase {
  const char *a, *b, *c;
  double B, D;
  bool isA1Example;
  double A, C;
};

TEST(Solver, ChoosesTheFactorizationWithFewestDecimalPlaces) {
  // For x² + 3x + 1 there is no rational split, and the chosen candidate is B = 0.01, D = 100,
  // whose product is c.
  const ChoiceCase cases[] = {
      {"1", "5", "6", 2, 3, true, 1, 1},
      {"2", "7", "3", 1, 3, true, 2, 1},
      {"3", "-10", "8", 2, 4, true, -1, -3},
      {"6", "1", "-2", 1, -2, false, -2, -3},
      {"1", "0", "-4", 2, -2, false, -1, -1},
      {"0.25", "1.5", "2.25", 1.5, 1.5, false, 0.5, 0.5},
      {"1", "3", "1", 0.01, 100, true, NAN, NAN},
  };
  for (const auto& c : cases) {
    Calculator calculator;
    calculator.solved(c.a, c.b, c.c);
    const auto& solver = *calculator.solver;
    ASSERT_TRUE(solver.choosenExample) << c.a << " " << c.b << " " << c.c;
    const auto& example = *solver.choosenExample;
    EXPECT_EQ(example.B, c.B) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(example.D, c.D) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(solver.isA1Example, c.isA1Example) << c.a << " " << c.b << " " << c.c;
    if (!std::isnan(c.A)) {
      EXPECT_NEAR(solver.isA1Example ? example.A1 : example.A2, c.A, 1e-12) << c.a << " " << c.b << " " << c.c;
      EXPECT_NEAR(solver.isA1Example ? example.C1 : example.C2, c.C, 1e-12) << c.a << " " << c.b << " " << c.c;
    }
  }
}

TEST(Solver, NoRealFactorizationEndsWithNoSolution) {
  // x² + x + 1 and x² + 0.001 have no real roots. For c = 0 the count is 0, so there are no
  // candidates at all.
  for (auto [a, b, c] : {std::tuple{"1", "1", "1"}, {"1", "2", "0"}, {"1", "0", "1/1000"}}) {
    Calculator calculator;
    auto result = calculator.solved(a, b, c);
    EXPECT_FALSE(calculator.solver->choosenExample) << a << " " << b << " " << c;
    auto steps = pairs(result.solutionSteps);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), (std::pair<std::string, std::string>{"No solution", ""}));
    // A failed solve gives only the parser step, Step 1 and the "No solution" line.
    EXPECT_EQ(steps[steps.size() - 2].first, "Step 1    Your Input");
  }
}

// The scale follows the decimal places typed in c. "0.125" has three places, so the scale is 1000
// and the count 125. "1/8" has none, so the scale stays at 100 and 0.125 · 100 = 12.5 truncates to
// 12, giving a last B of 0.12. "0.0625" has four places, so the scale is 10000.
TEST(Solver, ScaleComesFromTheTypedTextOfC) {
  Calculator calculator;
  calculator.solved("1", "1", "0.125");
  EXPECT_EQ(calculator.solver->candidateScale(), 1000);
  EXPECT_EQ(calculator.solver->allTmps->back().B, 0.125) << "count 125";
  calculator.solved("1", "1", "1/8");
  EXPECT_EQ(calculator.solver->candidateScale(), 100);
  EXPECT_EQ(calculator.solver->allTmps->back().B, 0.12) << "count 12: 12.5 truncated";
  calculator.solved("1", "1", "0.0625");
  EXPECT_EQ(calculator.solver->candidateScale(), 10000);
}

// 0.25x² + 1.5x + 2.25 = (0.5x + 1.5)², so both solutions of the chosen split are equal and "More
// results" must begin with a different split.
TEST(Solver, PerfectSquareAddsNoLineForItsOtherSolution) {
  Calculator calculator;
  auto steps = pairs(calculator.solved("0.25", "1.5", "2.25").solutionSteps);
  auto more = std::find_if(steps.begin(), steps.end(), [](auto& s) { return s.first == "More results"; });
  ASSERT_NE(more, steps.end());
  EXPECT_NE(more->second, "\\quad ... = (0.5x + 1.5)(0.5x + 1.5)");
}

TEST(Solver, NegativeCoefficientsKeepTheirSigns) {
  Calculator calculator;
  auto steps = pairs(calculator.solved("1", "-5", "6").solutionSteps);
  EXPECT_TRUE(steps[1].second.starts_with("\\begin{eqalign}&1.0x^2 + -5.0x + 6.0")) << steps[1].second;
  // Negative split parts appear in parentheses, and the sum keeps b as typed.
  EXPECT_EQ(steps[4].second, "\\begin{eqalign} (-3) \\cdot (-2) & = 6 \\\\ (-3) + (-2) & = -5.0 \\end{eqalign}");
}

// With b² − 4ac = 0 some splits' radicand rounds just below zero; those have
// no factorization and must not show up as NaN among the further results.
TEST(Solver, ZeroDiscriminantWritesNoNaNFactorization) {
  // 2x² + 4x + 2 has discriminant 16 − 16 = 0.
  Calculator calculator;
  auto result = calculator.solved("2", "4", "2");
  const auto& results = *calculator.solver->allResults;
  bool hasNaNRecord = std::any_of(results.begin(), results.end(),
                                  [](const resultContainer& r) { return std::isnan(r.A1) && std::isnan(r.A2); });
  // Without such a record the loop below would not exercise the case.
  EXPECT_TRUE(hasNaNRecord) << "the fixture needs a split with a negative radicand (B = 0.03)";
  for (const auto& [title, latex] : pairs(result.solutionSteps)) {
    EXPECT_EQ(latex.find("nan"), std::string::npos) << latex;
    EXPECT_EQ(latex.find("NaN"), std::string::npos) << latex;
  }
}

TEST(Solver, InputErrorsNameTheirField) {
  // Each case lists a, b, c, the expected error key and the field tag. "()" gives no field tag.
  // 10^17 is too large, and so is −3·10^17 / 3, which is still 10^17 in size after division.
  const std::string overflowing(400, '9');  // reads as infinity
  const std::tuple<std::string, std::string, std::string, const char*, std::optional<int>> cases[] = {
      {"1", "", "6", "notEnoughInputValues", 2},
      {"1", "5", "3/0", "inputZeroInDenominator", 3},
      {"()", "5", "6", "notEnoughInputValues", std::nullopt},
      {"1", "5", "100000000000000000", "inputTooLarge", 3},
      {"1", "5", "-300000000000000000/3", "inputTooLarge", 3},
      {overflowing, "5", "6", "inputTooLarge", 1},
      {"1", overflowing + "/" + overflowing, "6", "inputTooLarge", 2},
  };
  for (const auto& [a, b, c, key, tag] : cases) {
    Calculator calculator;
    auto result = calculator.solve(a, b, c);
    ASSERT_TRUE(std::holds_alternative<SolveError>(result)) << a << " " << b << " " << c;
    EXPECT_EQ(std::get<SolveError>(result).errorKey, key) << a << " " << b << " " << c;
    EXPECT_EQ(std::get<SolveError>(result).tag, tag) << a << " " << b << " " << c;
  }
}

TEST(Solver, LargestSupportedConstantIsSolved) {
  Calculator calculator;
  // c = 10^15 at scale 100 gives the count 10^17 = 2^17 · 5^17, which has 18 · 18 = 324 divisors.
  // The split 10^7 and 10^8 multiplies to 10^15 and sums to b.
  auto result = calculator.solved("1", "110000000", "1000000000000000");
  const auto& solver = *calculator.solver;
  ASSERT_TRUE(solver.choosenExample);
  const auto& example = *solver.choosenExample;
  EXPECT_EQ(example.B * example.D, 1e15);
  EXPECT_EQ(solver.isA1Example ? example.A1 * example.C1 : example.A2 * example.C2, 1);
  EXPECT_GE(solver.allTmps->size(), 18u * 18u) << "every divisor of the count 10^17";
}

TEST(Solver, CalculationsInARowDoNotMix) {
  Calculator calculator;
  auto first = calculator.solved("1", "5", "6");
  auto second = calculator.solved("1", "1", "1");
  // Three steps (parser step, Step 1, "No solution") show that the 64 steps of the first solve
  // were cleared.
  EXPECT_EQ(second.solutionSteps.size(), 3u);
  EXPECT_EQ(second.solutionSteps[1].title, "Step 1    Your Input");
}

}  // namespace
}  // namespace acm
