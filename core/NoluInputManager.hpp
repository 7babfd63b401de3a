#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Digit.hpp"
#include "core/FormulaCatalogue.hpp"
#include "core/NoluMathOperation.hpp"
#include "core/NoluStringOutput.hpp"

namespace acm {

enum class FormatMode {
  formula,    // all inputs belong to one formula, shown in one input step
  variables,  // each input is a named quantity, one input step each
};

struct ParseResult {
  std::optional<std::vector<Digit>> inputs;
  std::optional<std::string> errorKey;
  std::optional<std::vector<int>> errorTags;
  std::optional<std::vector<std::string>> errorIds;
  bool isWithFraction = false;
  std::optional<std::vector<SolutionStep>> steps;
};

// The arguments of one parse, in the order callers think of them.
struct ParseInputsArguments {
  std::vector<std::string> texts;
  std::vector<int> tags;  // one per text
  std::vector<std::string> inputFormat;
  bool withInputStep = true;
  bool isAllFractionIfOccuredOnce = true;
  bool isDecimalEliminationForced = false;
  FormatMode inputFormatMode = FormatMode::formula;
  std::string subcategory;
  std::string topic;
  int requiredCount = 0;
  bool allRequired = true;
  std::vector<std::string> requiredIds;
};

// Reads the typed texts of one calculation into digits, reports the first
// input error with its field, and writes the input steps into the collector.
class NoluInputManager {
 public:
  explicit NoluInputManager(NoluStringOutput& outputHelper, const NoluMathOperation& math = {},
                            const FormulaCatalogue& catalogue = FormulaCatalogue::empty())
      : outputHelper(outputHelper), math_(math), catalogue_(catalogue) {}

  NoluStringOutput& outputHelper;
  bool isTagUsed = false;
  std::vector<std::string> allTextFieldIds;
  std::vector<Digit> allInputs;
  std::vector<std::string> inputFormat;
  std::vector<std::optional<FormulaSymbol>> inputSymbols;  // aligned with the inputs; absent when not found
  std::vector<std::string> allTextFieldTexts;
  std::string subcategory;
  std::string topic;
  FormatMode inputFormatMode = FormatMode::formula;
  bool isAllFractionIfOccuredOnce = true;
  bool isDecimalEliminationForced = false;
  bool isWithFraction = false;
  bool isAnyNumberChanged = false;

  ParseResult parseInputs(const ParseInputsArguments& arguments);

  // The lenient reading for the history record: the same syntax, no steps,
  // no error keys and no change to this parser's state. Nothing when any text
  // fails to read.
  static std::optional<std::vector<Digit>> parseForRecord(const std::vector<std::string>& texts,
                                                          bool allFractionIfOccuredOnce);

 private:
  struct ReadFailure {
    std::string errorKey;
    size_t field;
  };

  bool passesCompletenessCheck(int requiredCount, bool allRequired, const std::vector<std::string>& requiredIds,
                               std::vector<size_t>& missing) const;
  ParseResult failure(std::string errorKey, const std::vector<size_t>& fields) const;

  // Passes run after a successful read, in this order.
  void lookUpSymbols();
  void appendInputStep(bool asEntered);
  void expandDecimals();
  void cancelDownInputs();
  void moveDenominatorSigns();

  std::string unitLatexOfInput(size_t index) const;
  std::string inputTemplate(size_t index) const;

  const NoluMathOperation& math_;
  const FormulaCatalogue& catalogue_;
};

// Reads all texts into digits with the parser's rules; on failure, the error
// key and the field. Sets isWithFraction when any text holds a fraction bar.
std::optional<std::pair<std::string, size_t>> readAllTexts(const std::vector<std::string>& texts,
                                                           bool allFractionIfOccuredOnce, bool& isWithFraction,
                                                           std::vector<Digit>& digits);

// Number of fraction digits that expanding "zs/ns" into whole numbers needs.
int fractionDigitCount(const std::string& zs, const std::string& ns);

}  // namespace acm
