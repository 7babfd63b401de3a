#pragma once

#include <string>

// The texts of plain doubles that the solution steps are built from. Numbers
// are always written with en_US conventions, whatever the machine's locale.
// None of these calls ICU or depends on the C locale (printfG aside, see
// there); tests/core/NumberTextTest.cpp checks the first two against ICU.
namespace acm {

// The en_US decimal-style text of x with at most maxFractionDigits fraction
// digits, exactly as ICU's NumberFormatter (en_US, Precision::maxFraction,
// UNUM_ROUND_HALFEVEN) writes it, with the grouping commas deleted:
// decimalText(1234.5678, 2) == "1234.57". The shortest round-trip digits of x
// are rounded half-to-even, not its binary value (2.675 → "2.68", 0.125 →
// "0.12"); no trailing fraction zeros; a value that rounds to zero keeps its
// "-" ("-0", also for -0.0). NaN is "NaN" ("-NaN" with the sign bit set, as
// ICU writes it), infinities "∞" and "-∞". maxFractionDigits is clamped to
// ICU's range 0...999.
std::string decimalText(double x, int maxFractionDigits);

// The same text with the en_US grouping commas left in (groups of three, from
// 1,000 on): "1,234.57".
std::string groupedDecimalText(double x, int maxFractionDigits);

// Fraction digits of x as the example choice counts them: the grouped text
// with 12 fraction digits read back up to the first comma, so any value whose
// text reaches 1,000 counts as whole; 0 for NaN and infinities. Allocates
// nothing.
int decimalPlaces(double x);

// C's printf "%g" text of x (the program stays in the C locale for
// LC_NUMERIC, so the point is "."): "0.333333", "1e-05", "1.23457e+06".
std::string printfG(double x);

// The default text of a double: shortest round-trip digits; exponent form
// ("1e-05", "1.5e-05", "1e+16", "9.007199254740994e+15") when the first
// digit's decimal exponent is below -4 or |x| > 2^53, with a signed exponent
// of at least two digits; otherwise decimal notation with ".0" for whole
// numbers ("1.0", "1000000000000000.0", "-0.0"). "inf", "-inf", "nan".
std::string doubleText(double x);

}  // namespace acm
