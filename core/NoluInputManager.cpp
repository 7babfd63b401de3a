/*
 * Turns the typed field texts of one calculation into digits. parseInputs resets the manager's
 * state from its arguments, checks that enough fields are filled and reads every text through
 * readAllTexts. It then runs the normalisation passes in order: symbol lookup in variables mode,
 * the entered-input step, decimal expansion, cancelling and denominator signs, adding a
 * modified-input step when something changed. A failure returns an error key with the fields' ids,
 * plus their tags when tags were given. parseForRecord reuses the same reading without touching
 * any manager.
 */
#include "core/NoluInputManager.hpp"

#include <algorithm>
#include <cassert>

#include "core/NumberPart.hpp"
#include "core/TextTools.hpp"

namespace acm {
namespace {

void setNumerator(Digit& digit, NumberPart part) {
  digit.z = part.value;
  digit.zConstants = std::move(part.constants);
  digit.zVariable = std::move(part.variable);
  digit.powerOfZVariable = part.powerOfVariable;
}

void setDenominator(Digit& digit, NumberPart part) {
  digit.n = part.value;
  digit.nConstants = std::move(part.constants);
  digit.nVariable = std::move(part.variable);
  digit.powerOfNVariable = part.powerOfVariable;
}

// Reads one field's text; an error key on failure.
std::optional<std::string> readText(std::string text, bool fractionMode, Digit& digit) {
  // Parentheses are dropped first, so "(3)" reads as 3 and "()" as an empty field.
  std::erase_if(text, [](char c) { return c == '(' || c == ')'; });
  const bool hasBar = text.find('/') != std::string::npos;

  // Outside fraction mode, a text without a bar is the numerator alone and n stays 1; an empty
  // text leaves z absent and is not an error.
  if (!fractionMode && !hasBar) {
    if (text.empty()) return std::nullopt;
    auto part = readNumberPart(text);
    if (auto* error = std::get_if<InputError>(&part)) return error->key;
    setNumerator(digit, std::get<NumberPart>(std::move(part)));
    return std::nullopt;
  }

  // In fraction mode a plain "3" still reads as 3 over 1.
  std::string numeratorText = text, denominatorText = "1";
  if (hasBar) {
    auto pieces = splitDroppingEmpty(text, '/');
    // Fewer than two pieces around the bar means one side is missing.
    if (pieces.size() < 2) return "fractionIncomplete";
    numeratorText = pieces.front();
    denominatorText = pieces.back();
  } else if (text.empty()) {
    return std::nullopt;
  }

  auto numerator = readNumberPart(numeratorText);
  if (auto* error = std::get_if<InputError>(&numerator)) return error->key;
  auto denominator = readNumberPart(denominatorText);
  if (auto* error = std::get_if<InputError>(&denominator)) return error->key;
  // Both parts are checked before either is stored, so a failure leaves the digit unset.
  if (std::get<NumberPart>(denominator).value == 0) return "inputZeroInDenominator";

  setNumerator(digit, std::get<NumberPart>(std::move(numerator)));
  setDenominator(digit, std::get<NumberPart>(std::move(denominator)));
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::string, size_t>> readAllTexts(const std::vector<std::string>& texts,
                                                           bool allFractionIfOccuredOnce, bool& isWithFraction,
                                                           std::vector<Digit>& digits) {
  // Doubled bars are looked for in every field before any number is read, so
  // they are reported first.
  for (size_t i = 0; i < texts.size(); ++i) {
    // The flag is only ever raised here, so callers reset it. One bar anywhere puts every field
    // into fraction mode: with "1/2" and "3", the 3 reads as 3 over 1.
    auto bars = std::count(texts[i].begin(), texts[i].end(), '/');
    if (bars >= 1) isWithFraction = true;
    if (bars >= 2) return std::pair{std::string("inputParameterError"), i};
  }
  const bool fractionMode = isWithFraction && allFractionIfOccuredOnce;
  for (size_t i = 0; i < texts.size(); ++i) {
    Digit digit;
    // The first failing field ends the read; digits read before it stay in the vector.
    if (auto error = readText(texts[i], fractionMode, digit)) return std::pair{*error, i};
    digits.push_back(std::move(digit));
  }
  return std::nullopt;
}

ParseResult NoluInputManager::parseInputs(const ParseInputsArguments& arguments) {
  // All state is reset because one manager serves repeated parses. The collector's steps are not
  // cleared, and the result returns all of them.
  isAnyNumberChanged = false;
  isWithFraction = false;
  isAllFractionIfOccuredOnce = arguments.isAllFractionIfOccuredOnce;
  isDecimalEliminationForced = arguments.isDecimalEliminationForced;
  inputFormatMode = arguments.inputFormatMode;
  allTextFieldTexts = arguments.texts;
  allInputs.clear();
  inputFormat = arguments.inputFormat;
  inputSymbols.clear();
  subcategory = arguments.subcategory;
  topic = arguments.topic;
  isTagUsed = !arguments.tags.empty();
  allTextFieldIds.clear();
  for (int tag : arguments.tags) allTextFieldIds.push_back(std::to_string(tag));

  // Errors name their field by its tag, so every text needs one.
  assert(arguments.tags.size() == arguments.texts.size());
  // Checked before any lookup by field index, since ids and texts must line up.
  if (arguments.tags.size() != arguments.texts.size()) return ParseResult{.errorKey = "inputParameterError"};

  std::vector<size_t> missing;
  if (!passesCompletenessCheck(arguments.requiredCount, arguments.allRequired, arguments.requiredIds, missing)) {
    return failure("notEnoughInputValues", missing);
  }

  if (auto error = readAllTexts(allTextFieldTexts, isAllFractionIfOccuredOnce, isWithFraction, allInputs)) {
    return failure(error->first, {error->second});
  }

  if (inputFormatMode == FormatMode::variables) lookUpSymbols();
  // The entered-input step is written before the passes so it shows the typed values; in variables
  // mode expandDecimals edits that step.
  if (arguments.withInputStep) appendInputStep(true);
  expandDecimals();
  cancelDownInputs();
  moveDenominatorSigns();
  if (isAnyNumberChanged && inputFormatMode == FormatMode::formula && arguments.withInputStep) {
    appendInputStep(false);
  }

  return ParseResult{.inputs = allInputs, .isWithFraction = isWithFraction, .steps = outputHelper.solutionSteps};
}

bool NoluInputManager::passesCompletenessCheck(int requiredCount, bool allRequired,
                                               const std::vector<std::string>& requiredIds,
                                               std::vector<size_t>& missing) const {
  const auto& texts = allTextFieldTexts;
  // Listed ids take precedence: each listed field must be filled, and every empty one is reported.
  if (!requiredIds.empty()) {
    for (size_t i = 0; i < texts.size(); ++i) {
      bool required = std::find(requiredIds.begin(), requiredIds.end(), allTextFieldIds[i]) != requiredIds.end();
      if (required && texts[i].empty()) missing.push_back(i);
    }
    return missing.empty();
  }
  // Otherwise fields are counted in order until enough are filled. Needing 2 of "", "1", "2"
  // succeeds at the third field, with field 0 reported missing.
  const size_t needed = allRequired ? texts.size() : static_cast<size_t>(std::max(requiredCount, 0));
  size_t filled = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].empty()) missing.push_back(i);
    else ++filled;
    if (filled == needed) return true;
  }
  return false;
}

ParseResult NoluInputManager::failure(std::string errorKey, const std::vector<size_t>& fields) const {
  ParseResult result;
  result.errorKey = std::move(errorKey);
  // Ids are always present and tags only when tags were given; the ids are the tags' texts, so
  // stoi reads them back.
  result.errorIds.emplace();
  if (isTagUsed) result.errorTags.emplace();
  for (size_t field : fields) {
    result.errorIds->push_back(allTextFieldIds[field]);
    if (isTagUsed) result.errorTags->push_back(std::stoi(allTextFieldIds[field]));
  }
  result.isWithFraction = isWithFraction;
  return result;
}

std::optional<std::vector<Digit>> NoluInputManager::parseForRecord(const std::vector<std::string>& texts,
                                                                   bool allFractionIfOccuredOnce) {
  bool withFraction = false;
  std::vector<Digit> digits;
  // Works only on locals, so no manager state changes, and any error gives nothing.
  if (readAllTexts(texts, allFractionIfOccuredOnce, withFraction, digits)) return std::nullopt;
  return digits;
}

}  // namespace acm
