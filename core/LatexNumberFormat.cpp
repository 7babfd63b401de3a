// LaTeX writing of plain doubles and of exact digits, shared by every step
// writer. Numbers use en_US conventions regardless of the machine's locale.
#include <charconv>
#include <cmath>

#include "core/NoluStringOutput.hpp"
#include "core/NumberText.hpp"
#include "core/TextTools.hpp"

namespace acm {
namespace {

// Magnitudes below the first bound count as zero and beyond the second as
// infinite, so that floating-point noise never reaches a step.
constexpr double kZeroThreshold = 1e-10;
constexpr double kInfinityThreshold = 1e12;

// Concatenates the constants' LaTeX in order, with no separator; the result is empty when there
// are none.
std::string joinedLatex(const std::vector<NaturalConstant>& constants) {
  std::string latex;
  for (const auto& constant : constants) latex += constant.latex;
  return latex;
}

// A lone 1 or -1 takes the symbol in place of the 1 ("\pi", "-x"); any other
// number gets the symbol appended.
void attachSymbol(std::string& text, std::string_view symbol, std::string_view separator) {
  // Variables pass " " as separator and constants pass "", so "2" with "\pi" gives "2\pi".
  if (text == "1" || text == "-1") {
    replaceAll(text, "1", symbol);
  } else {
    text += separator;
    text += symbol;
  }
}

// The double that "%g" prints for x, read back: x rounded to six
// significant digits.
double roundedToSixDigits(double x) {
  // 0.3333333333 becomes 0.333333; an unreadable text leaves x unchanged.
  std::string text = printfG(x);
  double rounded = x;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded;
}

}  // namespace

std::string NoluStringOutput::formatNumber(std::string_view unit, const std::vector<NaturalConstant>& constants,
                                           std::string_view variable, int maxFractionDigits, bool showInfinity,
                                           bool bareNegative, double value) {
  std::string result;
  // The near-zero test comes first, so 1e-11 prints as "0" even with showInfinity.
  if (std::fabs(value) < kZeroThreshold) {
    result = "0";
  } else if (showInfinity && value > kInfinityThreshold) {
    result = "\\infty";
  } else if (showInfinity && value < -kInfinityThreshold) {
    result = "-\\infty";
  } else {
    std::string number = decimalText(value, maxFractionDigits);
    std::string k = joinedLatex(constants);
    // Negatives are bracketed unless bareNegative is set: -2.5 gives "(-2.5)", and -1 with \pi
    // gives "(-\pi)". A value of exactly 1 with constants shows only the constants.
    if (value >= 0 || bareNegative) {
      if (k.empty()) result = number;
      else if (value == 1) result = k;
      else result = number + k;
    } else {
      if (k.empty()) result = "(" + number + ")";
      else if (value == -1) result = "(-" + k + ")";
      else result = "(" + number + k + ")";
    }
  }
  // The variable goes on after any brackets, and the unit follows after a space.
  if (!variable.empty()) attachSymbol(result, variable, " ");
  if (!unit.empty()) {
    result += ' ';
    result += unit;
  }
  return result;
}

std::string NoluStringOutput::formatDigit(const Digit& digit, std::string_view unit, std::optional<bool> brackets,
                                          bool forceFraction, bool asEntered, int maxFractionDigits) {
  const double z = digit.z.value_or(0);
  const double v = digit.value().value_or(0);
  std::string body;
  // asEntered skips this shortcut, so a typed 0 over 5 still shows as a fraction. The infinity
  // bounds always apply here, unlike in formatNumber.
  if (std::fabs(v) < kZeroThreshold && !asEntered) {
    body = "0";
  } else if (v > kInfinityThreshold) {
    body = "\\infty";
  } else if (v < -kInfinityThreshold) {
    body = "-\\infty";
  } else {
    // Unless asEntered is set, the sign goes in front and both parts print as magnitudes: z -3
    // over n 4 gives "-\frac{3}{4}".
    if (!asEntered && ((z < 0 && digit.n > 0) || (z > 0 && digit.n < 0))) body = "-";

    std::string numerator = decimalText(asEntered ? z : std::fabs(z), maxFractionDigits);
    for (const auto& constant : digit.zConstants) attachSymbol(numerator, constant.latex, "");

    double n = asEntered ? digit.n : std::fabs(digit.n);
    // Only the denominator is cut to six significant digits before it is written.
    std::string denominator = decimalText(roundedToSixDigits(n), maxFractionDigits);
    for (const auto& constant : digit.nConstants) attachSymbol(denominator, constant.latex, "");

    // A denominator of -1 is not 1, so it still shows as a fraction.
    if (digit.n != 1 || !digit.nConstants.empty() || forceFraction) {
      body += "\\frac{" + numerator + "}{" + denominator + "}";
    } else {
      body += numerator;
    }
  }

  if (auto variable = variableLatex(digit)) attachSymbol(body, *variable, " ");

  // When no choice is given, a body that starts with "-" is bracketed, as in
  // "\left(-\frac{3}{4}\right)".
  if (brackets.value_or(body.starts_with("-"))) body = "\\left(" + body + "\\right)";
  if (!unit.empty()) {
    body += ' ';
    body += unit;
  }
  return body;
}

std::optional<std::string> NoluStringOutput::variableLatex(const Digit& digit) {
  std::string numerator;
  if (!digit.zVariable.empty()) {
    numerator = digit.zVariable;
    // A power of 1 is left out; any other power prints as a superscript.
    if (digit.powerOfZVariable != 1) numerator += "^{" + doubleText(digit.powerOfZVariable) + "}";
  } else if (digit.nVariable.empty()) {
    return std::nullopt;
  } else {
    // With only a denominator variable the output has the form \frac{1}{x^{2}}.
    numerator = "1";
  }

  std::string denominator;
  if (!digit.nVariable.empty()) {
    denominator = digit.nVariable;
    if (digit.powerOfNVariable != 1) denominator += "^{" + doubleText(digit.powerOfNVariable) + "}";
  }

  if (!denominator.empty()) return "\\frac{" + numerator + "}{" + denominator + "}";
  // A variable in the numerator only comes back with a leading space.
  return " " + numerator;
}

// Writes both parts divided by the divisor: z 6, n 8 and divisor 2 give \frac{6 : 2}{8 : 2}. The
// divisor carries the common constants, and negatives are bracketed.
std::string NoluStringOutput::cancelDownLatex(const Digit& digit, const std::vector<NaturalConstant>& commonConstants,
                                              std::int64_t divisor) {
  auto number = [](double value, const std::vector<NaturalConstant>& constants) {
    return formatNumber("", constants, "", 10, true, false, value);
  };
  const std::string byDivisor = " : " + number(static_cast<double>(divisor), commonConstants);
  std::string text = "\\frac{" + number(digit.z.value_or(0), digit.zConstants) + byDivisor + "}{" +
                     number(digit.n, digit.nConstants) + byDivisor + "}";
  if (auto variable = variableLatex(digit)) text += *variable;
  return text;
}

}  // namespace acm
