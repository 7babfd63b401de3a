#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Digit.hpp"
#include "core/Localizer.hpp"

namespace acm {

// One step of a solution: the record of the two texts "title" and
// "latexString". An empty title continues the previous step.
struct SolutionStep {
  std::string title;
  std::string latexString;

  bool operator==(const SolutionStep&) const = default;
};

// The collector of the current calculation's steps, and the LaTeX writing of
// numbers that every step writer shares. One collector serves all writers of
// one app (parser, cancelling, solver), so their steps land in one list.
class NoluStringOutput {
 public:
  int solutionStepCounter = 0;
  std::vector<SolutionStep> solutionSteps;

  // The language the step titles are written in.
  const Localizer* localizer = &Localizer::english();

  void reset() {
    solutionSteps.clear();
    solutionStepCounter = 0;
  }
  void append(std::string title, std::string latexString) {
    solutionSteps.push_back({std::move(title), std::move(latexString)});
  }
  std::string localized(const std::string& key, std::string_view comment = {}) const {
    return localizer->text(key, comment);
  }

  // LaTeX of a plain double; see the implementation for the exact rules.
  static std::string formatNumber(std::string_view unit, const std::vector<NaturalConstant>& constants,
                                  std::string_view variable, int maxFractionDigits, bool showInfinity,
                                  bool bareNegative, double value);

  // LaTeX of a digit with a numerator. brackets: true always, false never,
  // absent only when the text starts with "-".
  static std::string formatDigit(const Digit& digit, std::string_view unit, std::optional<bool> brackets,
                                 bool forceFraction, bool asEntered, int maxFractionDigits);

  // The variable part of a digit (" x", " x^{2.0}", "\frac{1}{y}"), or nothing.
  static std::optional<std::string> variableLatex(const Digit& digit);

  // "\frac{z : g}{n : g}" of a cancellation by the signed divisor g.
  static std::string cancelDownLatex(const Digit& digit, const std::vector<NaturalConstant>& commonConstants,
                                     std::int64_t divisor);

  // Normalises finished LaTeX for display and storage: growing parentheses,
  // merged sign pairs, no ".0" noise.
  static std::string polishLatex(std::string_view latex);
};

}  // namespace acm
