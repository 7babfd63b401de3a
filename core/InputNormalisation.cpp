// The passes that bring parsed inputs into a uniform shape (decimals expanded
// into whole-number fractions, fractions cancelled, signs moved up) and the
// unnumbered input steps that tell the user about them.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/NoluInputManager.hpp"
#include "core/NumberText.hpp"
#include "core/TextTools.hpp"

namespace acm {
namespace {

// Input steps write numbers with up to this many fraction digits.
constexpr int kInputFractionDigits = 10;

// No unit and no brackets, and a fraction only when the digit needs one; asEntered keeps the typed
// signs where they were typed.
std::string digitLatex(const Digit& digit, bool asEntered) {
  return NoluStringOutput::formatDigit(digit, "", false, false, asEntered, kInputFractionDigits);
}

// Whether a text reads as a whole number: an optional sign and digits that
// fit 64 bits.
bool readsAsInteger(std::string_view text) {
  // One sign is stripped because from_chars rejects a leading plus; the rest must then parse to
  // its end, so "12a" or a lone sign fails.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  long long parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The fraction digits of a "%g" text: the piece after its last point, when
// that piece is a whole number.
std::optional<size_t> fractionDigitsOf(const std::string& text) {
  // For "0.125" the last piece is "125", which gives 3; "1.5e-07" ends in a piece that is not a
  // whole number, so it counts as having none.
  if (text.find('.') == std::string::npos) return std::nullopt;
  auto pieces = splitDroppingEmpty(text, '.');
  if (pieces.empty() || !readsAsInteger(pieces.back())) return std::nullopt;
  return pieces.back().size();
}

double readG(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string gExpansionLatex(double z, double factor, double n) {
  char buffer[160];
  // With z 0.5, factor 10 and n 1 this gives \frac{0.5 \cdot 10}{1 \cdot 10}.
  std::snprintf(buffer, sizeof buffer, "\\frac{%g \\cdot %g}{%g \\cdot %g}", z, factor, n, factor);
  return buffer;
}

}  // namespace

// Both parts share one factor, so the larger count wins: "0.25" over "1.5" gives 2, which later
// scales them to 25 over 150.
int fractionDigitCount(const std::string& zs, const std::string& ns) {
  auto z = fractionDigitsOf(zs);
  auto n = fractionDigitsOf(ns);
  if (z && n) return static_cast<int>(std::max(*z, *n));
  if (z) return static_cast<int>(*z);
  if (n) return static_cast<int>(*n);
  return 0;
}

std::string NoluInputManager::inputTemplate(size_t index) const {
  return index < inputFormat.size() ? inputFormat[index] : std::string();
}

std::string NoluInputManager::unitLatexOfInput(size_t index) const {
  // Empty outside variables mode, and for an input whose symbol was not found.
  if (index >= inputSymbols.size() || !inputSymbols[index]) return {};
  return catalogue_.unitLatex(inputSymbols[index]->unit);
}

void NoluInputManager::lookUpSymbols() {
  // The key is the text before the first '=', with spaces removed, so "v = %0" gives "v". The
  // first match's LaTeX replaces the key, and one entry per format keeps inputSymbols aligned with
  // the inputs.
  for (auto& format : inputFormat) {
    auto pieces = splitDroppingEmpty(format, '=');
    std::string key = pieces.empty() ? std::string() : pieces.front();
    std::erase(key, ' ');
    auto found = catalogue_.symbols(subcategory, topic, key);
    if (found.empty()) {
      inputSymbols.push_back(std::nullopt);
      continue;
    }
    replaceAll(format, key, found.front().latex);
    inputSymbols.push_back(found.front());
  }
}

void NoluInputManager::appendInputStep(bool asEntered) {
  std::vector<std::string> entries;
  for (const auto& input : allInputs) entries.push_back(input.z ? digitLatex(input, asEntered) : " ? ");
  const std::string title =
      outputHelper.localized(isAnyNumberChanged ? "Modified Input" : "Your Input",
                             isAnyNumberChanged ? "Modified Input" : "The input title in solution view");

  // Formula mode fills %0, %1 and so on of the first template in input order and writes a single
  // step.
  if (inputFormatMode == FormatMode::formula) {
    std::string text = inputTemplate(0);
    for (size_t i = 0; i < entries.size(); ++i) replaceAll(text, "%" + std::to_string(i), entries[i]);
    outputHelper.append(title, text);
    return;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Variables mode writes one step per input and titles only the first; expandDecimals later
    // turns the trailing newline into " = ".
    std::string text = replacingAll(inputTemplate(i), "%0", entries[i]) + " " + unitLatexOfInput(i) + "\n";
    outputHelper.append(i == 0 ? title : "", text);
  }
}

void NoluInputManager::expandDecimals() {
  std::vector<std::pair<size_t, std::string>> expanded;
  for (size_t i = 0; i < allTextFieldTexts.size() && i < allInputs.size(); ++i) {
    Digit& digit = allInputs[i];
    // A text of only parentheses reads as no number at all.
    if (allTextFieldTexts[i].empty() || !digit.z) continue;

    const std::string zs = printfG(*digit.z);
    const std::string ns = printfG(digit.n);
    const int digits = fractionDigitCount(zs, ns);
    // Expands only when the printed parts have fraction digits and the digit is already a
    // fraction, decimals are forced out, or fractions apply to all inputs. A plain 0.5 among whole
    // numbers stays as typed.
    const bool expand = digits > 0 && ((isWithFraction && isAllFractionIfOccuredOnce) ||
                                       isDecimalEliminationForced || digit.n != 1);
    if (!expand) continue;

    const std::string before = digitLatex(digit, false);
    const double factor = std::pow(10.0, digits);
    const std::string expansion = gExpansionLatex(*digit.z, factor, digit.n);
    // Both parts are rebuilt from their "%g" texts, so z is first cut to six significant digits:
    // 0.1234567 prints as "0.123457" and becomes 123457 over 1000000.
    digit.z = std::round(factor * readG(zs));
    digit.n = std::round(factor * readG(ns));
    const std::string after = digitLatex(digit, false);
    expanded.emplace_back(i, inputFormatMode == FormatMode::formula
                                 ? before + " = " + expansion + " = " + after
                                 : expansion + " = " + after);
    isAnyNumberChanged = true;
    // Reported in the parse result, since the input is now a fraction.
    isWithFraction = true;
  }
  if (expanded.empty()) return;

  // Formula mode adds one step per expanded input, and only the first is titled "Expand".
  if (inputFormatMode == FormatMode::formula) {
    bool first = true;
    for (const auto& [field, entry] : expanded) {
      outputHelper.append(first ? outputHelper.localized("Expand", "Expand") : "", entry);
      first = false;
    }
    return;
  }
  for (const auto& [field, entry] : expanded) {
    // Variables mode extends each step that starts with the field's template minus its
    // placeholder, chaining the expansion after the typed value. Without input steps nothing
    // matches.
    const std::string prefix = replacingAll(inputTemplate(field), "%0", "");
    for (auto& step : outputHelper.solutionSteps) {
      std::string& latex = step.latexString;
      if (!latex.starts_with(prefix)) continue;
      replaceAll(latex, "\n", " = ");
      latex += entry + " " + unitLatexOfInput(field);
    }
  }
}

void NoluInputManager::cancelDownInputs() {
  bool first = true;
  for (auto& input : allInputs) {
    auto result = math_.cancelDown(input);
    // An input without a result is left as it is.
    if (!result) continue;
    // The text is built before the input is replaced, so it shows the value before cancelling.
    std::string text = digitLatex(input, true) + "= " + result->latex;
    input = std::move(result->reduced);
    outputHelper.append(first ? outputHelper.localized("Cancel (math)", "Cancel (math)") : "", std::move(text));
    first = false;
    isAnyNumberChanged = true;
  }
}

void NoluInputManager::moveDenominatorSigns() {
  // Runs last so that the sign sits on z: z 3 over n -4 becomes -3 over 4.
  for (auto& input : allInputs) {
    if (!input.z || input.n >= 0) continue;
    input.z = -*input.z;
    input.n = -input.n;
    isAnyNumberChanged = true;
  }
}

}  // namespace acm
