/*
 * Factors ax²+bx+c as (A·x+B)(C·x+D) by trying divisors of the scaled constant term, then picks
 * the candidate with the fewest decimal places. solve parses the three fields, checks the bounds
 * and writes the input step. It then has collectCandidates turn divisors into B, D pairs, and
 * computeFactorizations solves each pair for two choices of A and C. Last, chooseExample takes the
 * best record out of allResults before the steps are written. These helpers share member state, so
 * they must run in that order.
 */
#include "solver/NoluACMethod.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/NumberPart.hpp"
#include "core/NumberText.hpp"
#include "solver/DivisorScan.hpp"

namespace acm {
namespace {

// The template of the parser's input step; it has no placeholders, so the
// step shows the general form.
const char* const kInputTemplate = "ax^{2} + bx + c = (? + ?)(? + ?)";

// The longest decimal number at the start of a text, after leading blanks:
// "2.25" reads 2.25, "1/8" reads 1, "π" reads nothing.
std::optional<double> leadingDecimal(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  size_t end = pos;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  size_t digits = 0;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end, ++digits;
  if (end < text.size() && text[end] == '.' && end + 1 < text.size() &&
      std::isdigit(static_cast<unsigned char>(text[end + 1]))) {
    ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end, ++digits;
  }
  // At least one digit is required, and a point is taken only when a digit follows it, so in "3.x"
  // the text read stops before the point.
  if (digits == 0) return std::nullopt;
  return readDecimal(text.substr(pos, end - pos));
}

}  // namespace

SolveResult NoluACMethod::solve(const std::string& aText, int aTag, const std::string& bText, int bTag,
                                const std::string& cText, int cTag) {
  inputAText = aText, inputBText = bText, inputCText = cText;
  inputATag = aTag, inputBTag = bTag, inputCTag = cTag;

  ParseResult parsed = inputManager_.parseInputs({
      .texts = {aText, bText, cText},
      .tags = {aTag, bTag, cTag},
      .inputFormat = {kInputTemplate},
      .withInputStep = true,
      .isAllFractionIfOccuredOnce = true,
      .isDecimalEliminationForced = false,
      .inputFormatMode = FormatMode::formula,
      .requiredCount = 0,
      .allRequired = true,
  });
  if (parsed.errorKey) {
    std::optional<int> tag;
    // Only the first field tagged in the error is reported.
    if (parsed.errorTags && !parsed.errorTags->empty()) tag = parsed.errorTags->front();
    return SolveError{*parsed.errorKey, tag};
  }
  if (parsed.inputs && parsed.inputs->size() == 3) {
    a = (*parsed.inputs)[0].value();
    b = (*parsed.inputs)[1].value();
    c = (*parsed.inputs)[2].value();
  }
  if (!a || !b || !c) return SolveError{"notEnoughInputValues", std::nullopt};
  if (auto error = checkSearchBounds()) return *error;

  writeInputStep();

  allTmps.emplace();
  allResults.emplace();
  computeFactorizations();
  chooseExample();

  if (writeSteps()) writeMoreResults();
  return SolveSuccess{outputHelper.solutionSteps, *a, *b, *c, withFraction};
}

// A coefficient that overflowed while being read or lies beyond the bounds,
// or a constant term whose divisor scan would exceed its bound, cannot be
// factored: the field is reported instead of a solution built on infinities.
std::optional<SolveError> NoluACMethod::checkSearchBounds() const {
  // The negated <= also rejects NaN, which compares false, as well as infinities.
  for (auto [value, tag] : {std::pair{*a, inputATag}, {*b, inputBTag}}) {
    if (!(std::fabs(value) <= kMaxCoefficient)) return SolveError{"inputTooLarge", tag};
  }
  if (!std::isfinite(*c)) return SolveError{"inputTooLarge", inputCTag};
  // A zero c needs no scan, and collectCandidates then adds a single default candidate.
  if (*c == 0) return std::nullopt;
  const double scale = candidateScale();
  const double magnitude = std::fabs(*c);
  // Both count |c|·scale and root √|c|·scale are bounded, because root exceeds count when |c| < 1:
  // c = 0.25 with scale 100 gives count 25 and root 50.
  if (magnitude * scale > kMaxScanCount || std::sqrt(magnitude) * scale > kMaxScanCount) {
    return SolveError{"inputTooLarge", inputCTag};
  }
  return std::nullopt;
}

double NoluACMethod::candidateScale() const {
  auto typed = leadingDecimal(inputCText);
  // Fewer than three places, or no leading number in the text, give 100; otherwise the scale is
  // 10^places, so every candidate B is a multiple of 1/scale.
  if (!typed) return 100;
  const int places = decimalPlaces(*typed);
  return places < 3 ? 100 : std::pow(10.0, places);
}

void NoluACMethod::collectCandidates() {
  if (!c) return;
  if (*c == 0) {
    allTmps->push_back({});
    return;
  }
  const double scale = candidateScale();
  const double magnitude = std::fabs(*c);
  // Values under the bound of checkSearchBounds convert exactly to 64 bits.
  const auto count = static_cast<std::uint64_t>(magnitude * scale);
  // With c = 6 and scale 100, count is 600 and root is 244. Each i that divides either one gives B
  // = i/100 and D = 6/B.
  const auto root = static_cast<std::uint64_t>(std::sqrt(magnitude) * scale);
  for (std::uint64_t i : scanDivisors(count, root)) {
    const double B = static_cast<double>(i) / scale;
    allTmps->push_back({.B = B, .D = *c / B});
  }
}

void NoluACMethod::computeFactorizations() {
  withFraction = false;
  collectCandidates();
  allResults->reserve(allTmps->size());
  // The order of operations is part of the result: the choice compares the
  // decimal places of these doubles, and their last bits decide ties.
  for (const auto& candidate : *allTmps) {
    const double B = candidate.B, D = candidate.D;
    const double q = -D / B;
    const double r = *b / B;
    const double t = r / q;
    // When a/q + t²/4 is negative the square root is NaN, which makes both A1 and A2 NaN, and
    // chooseExample then skips the record.
    const double e = std::sqrt(*a / q + t * t * 0.25);
    const double f = t * (-0.5);
    const double A1 = e + f;
    const double A2 = f - e;
    const double C1 = r + q * A1;
    const double C2 = r + q * A2;
    allResults->push_back({A1, A2, B, C1, C2, D});
  }
}

void NoluACMethod::chooseExample() {
  choosenExample.reset();
  // A pair wins only with a sum of at most 20 and, for the first pair, a maximum below 9. If no
  // pair wins, index 0 is taken as long as any record had a real root.
  int bestSum = 20;
  int bestMaximum = 9;
  size_t chosenIndex = 0;
  bool anyFactorization = false;

  for (size_t index = 0; index < allResults->size(); ++index) {
    const auto& record = (*allResults)[index];
    if (std::isnan(record.A1) && std::isnan(record.A2)) continue;
    anyFactorization = true;
    const int placesB = decimalPlaces(record.B);
    const int placesD = decimalPlaces(record.D);

    const int first[] = {decimalPlaces(record.A1), placesB, decimalPlaces(record.C1), placesD};
    const int firstSum = first[0] + first[1] + first[2] + first[3];
    const int firstMaximum = *std::max_element(std::begin(first), std::end(first));
    // The first pair needs a strictly smaller maximum as well as a sum no larger. The second pair
    // needs only a sum no larger, so on equal sums it replaces the first pair.
    if (bestSum >= firstSum && firstMaximum < bestMaximum) {
      isA1Example = true;
      bestMaximum = firstMaximum;
      chosenIndex = index;
      bestSum = firstSum;
    }

    const int second[] = {decimalPlaces(record.A2), placesB, decimalPlaces(record.C2), placesD};
    const int secondSum = second[0] + second[1] + second[2] + second[3];
    if (bestSum >= secondSum) {
      isA1Example = false;
      bestMaximum = *std::max_element(std::begin(second), std::end(second));
      chosenIndex = index;
      bestSum = secondSum;
    }

    // Stopping at sum 0 keeps the earliest record that reaches it, which the >= comparisons would
    // otherwise let a later tie replace.
    if (bestSum == 0) break;
  }

  if (!anyFactorization) return;
  choosenExample = (*allResults)[chosenIndex];
  // The chosen record is removed, so allResults keeps only the records that were not chosen.
  allResults->erase(allResults->begin() + static_cast<std::ptrdiff_t>(chosenIndex));
}

}  // namespace acm
