/*
 * Feeds NoluACMethod random and extreme coefficient texts and checks that each solve ends soundly.
 * It must give either a SolveError with a known key and, if present, a field tag from 1 to 3, or a
 * non-empty step list whose LaTeX holds no nan, NaN or inf. Each outcome uses its own collector,
 * parser and solver, so cases cannot affect each other. The random test uses a fixed seed, so a
 * failing text recurs, and it runs fewer rounds under AddressSanitizer.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/TextTools.hpp"
#include "solver/NoluACMethod.hpp"

namespace acm {
namespace {

// Any error key outside this set fails the check.
const std::set<std::string> kErrorKeys = {
    "notEnoughInputValues", "inputParameterError", "fractionIncomplete", "inputZeroInDenominator",
    "toManyNaturalConstantsInSubstring", "naturalConstantInWrongPositionOfSubstring", "toManyVariablesInSubstring",
    "inputTooLarge"};

// Every solve ends in a solution without NaN or a raw infinity, or in a known
// error key on a field.
void expectSoundOutcome(const std::string& a, const std::string& b, const std::string& c) {
  NoluStringOutput output;
  NoluInputManager inputManager(output);
  NoluACMethod solver(output, inputManager);
  auto result = solver.solve(a, 1, b, 2, c, 3);
  if (auto* error = std::get_if<SolveError>(&result)) {
    EXPECT_TRUE(kErrorKeys.contains(error->errorKey)) << error->errorKey;
    if (error->tag) {
      EXPECT_TRUE(*error->tag >= 1 && *error->tag <= 3);
    }
    return;
  }
  const auto& steps = std::get<SolveSuccess>(result).solutionSteps;
  ASSERT_FALSE(steps.empty());
  for (const auto& step : steps) {
    // The LaTeX infinity symbol is removed first because it would otherwise match "inf".
    std::string latex = replacingAll(step.latexString, "\\infty", "");
    EXPECT_EQ(latex.find("nan"), std::string::npos) << a << " | " << b << " | " << c << ": " << latex;
    EXPECT_EQ(latex.find("NaN"), std::string::npos) << a << " | " << b << " | " << c << ": " << latex;
    EXPECT_EQ(latex.find("inf"), std::string::npos) << a << " | " << b << " | " << c << ": " << latex;
  }
}

std::string randomText(std::mt19937& random) {
  // The pieces mix digits, operators, constants, variables, long digit runs, a byte invalid in
  // UTF-8, a lone UTF-8 lead byte and multi-byte characters.
  static const std::vector<std::string> pieces = {
      "0", "1", "2", "3", "5", "9", ".", "/", "-", "+", "(", ")", "π", "e", "x", "y", " ", ",", "00000000000",
      "99999999999", "\xff", "\xc3", "ä", "∞", "\0"};
  // Up to eight pieces per field, so empty fields come up often.
  std::uniform_int_distribution<size_t> length(0, 8), piece(0, pieces.size() - 1);
  std::string text;
  for (size_t i = length(random); i > 0; --i) text += pieces[piece(random)];
  return text;
}

TEST(Robustness, RandomTextsGiveASolutionOrAnErrorKey) {
#if defined(__SANITIZE_ADDRESS__)
  const int rounds = 300;
#else
  const int rounds = 3000;
#endif
  std::mt19937 random(20261216);
  for (int i = 0; i < rounds; ++i) expectSoundOutcome(randomText(random), randomText(random), randomText(random));
}

TEST(Robustness, ExtremeTexts) {
  // One mebibyte of digits, and a decimal with 400 zeros after the point, far below the range of
  // double.
  const std::string huge(1 << 20, '7');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {huge, "1", "1"},
      {"1", "1", huge},
      {"1", huge + "/" + huge, "1"},
      {tiny, tiny, tiny},
      {"1", "0", tiny},
      {"0", "0", "0"},
      {"0", "0", "5"},
      {"0", "3", "5"},
      {"1", "999999999999999999", "2"},
      {"1", "-1000000000000000000", "-99999999999999"},
      {"1e", "1π", "-e"},
      {"1/3", "-2π/7", "x/x"},
      {std::string(100000, '('), std::string(100000, ')'), "/"},
      {std::string("1\0" "2", 3), "1", "1"},
  };
  for (const auto& [a, b, c] : cases) expectSoundOutcome(a, b, c);
}

}  // namespace
}  // namespace acm
