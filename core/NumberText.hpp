#pragma once

#include <string>

// The texts of plain doubles that the solution steps are built from. Numbers
// are always written with en_US conventions, whatever the machine's locale.
namespace acm {

// The en_US decimal-style text of x with at most maxFractionDigits fraction
// digits (half-to-even rounding of the shortest round-trip digits, no trailing
// fraction zeros, a kept "-" on values that round to zero), with the grouping
// commas deleted: decimalText(1234.5678, 2) == "1234.57".
std::string decimalText(double x, int maxFractionDigits);

// The same text with the grouping commas left in: "1,234.57".
std::string groupedDecimalText(double x, int maxFractionDigits);

// Fraction digits of x as the example choice counts them: the grouped text
// with 12 fraction digits read back up to the first comma, so any |x| >= 1000
// counts as whole.
int decimalPlaces(double x);

// C's printf "%g" text of x.
std::string printfG(double x);

// The default text of a double: shortest round-trip digits, "1.0" for whole
// numbers, exponent form below 1e-4 and above 2^53 ("1e-05", "1e+16").
std::string doubleText(double x);

}  // namespace acm
