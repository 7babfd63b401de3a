#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/NoluInputManager.hpp"
#include "core/NoluStringOutput.hpp"
#include "solver/ResultContainer.hpp"

namespace acm {

struct SolveSuccess {
  std::vector<SolutionStep> solutionSteps;
  double a = 0;
  double b = 0;
  double c = 0;
  bool withFraction = false;
};

struct SolveError {
  std::string errorKey;
  std::optional<int> tag;  // the field to mark; absent when the error names none
};

using SolveResult = std::variant<SolveSuccess, SolveError>;

// The largest |c|·scale the divisor scan takes on. Beyond it the input is
// reported as too large: the divisors of any count up to this bound are
// found in well under a second, and c = 10^15 typed as a whole number
// (count 10^17) is still solved.
inline constexpr double kMaxScanCount = 1e18;

// The largest |a| and |b| the search takes on: up to it every intermediate
// double of the factorizations stays finite, so no infinity can pass for a
// coefficient of x.
inline constexpr double kMaxCoefficient = 1e18;

// Factors a·x² + b·x + c by the AC method: one solver per calculation. It
// reads the typed texts through the app's parser, splits c into scaled
// divisor pairs B·D, solves each pair for the coefficients of x, chooses the
// factorization with the fewest decimal places and writes the numbered steps.
class NoluACMethod {
 public:
  NoluACMethod(NoluStringOutput& outputHelper, NoluInputManager& inputManager)
      : outputHelper(outputHelper), inputManager_(inputManager) {}

  std::string inputAText, inputBText, inputCText;
  int inputATag = 0, inputBTag = 0, inputCTag = 0;
  std::optional<double> a, b, c;
  bool isA1Example = true;
  bool isAnyNumberChanged = false;
  std::optional<std::vector<resultContainer>> allTmps;
  std::optional<std::vector<resultContainer>> allResults;
  std::optional<resultContainer> choosenExample;
  NoluStringOutput& outputHelper;
  bool withFraction = false;

  // The caller resets the collector before.
  SolveResult solve(const std::string& aText, int aTag, const std::string& bText, int bTag, const std::string& cText,
                    int cTag);

  // The steps of the search, in the order solve runs them.
  double candidateScale() const;
  void collectCandidates();
  void computeFactorizations();
  void chooseExample();

  // The step writers.
  void writeInputStep();
  bool writeSteps();
  void writeMoreResults();

 private:
  std::optional<SolveError> checkSearchBounds() const;
  std::string stepTitle(const std::string& key, std::string_view comment = {});

  NoluInputManager& inputManager_;
};

}  // namespace acm
