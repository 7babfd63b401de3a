#include "core/NumberText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace acm {
namespace {

// ICU's Precision::maxFraction accepts 0...999 fraction digits.
constexpr int kMaxFractionDigits = 999;

constexpr double kTwoTo53 = 9007199254740992.0;

// The decimal digits of a finite double: value = ±d[0].d[1]…d[count-1] ×
// 10^exponent. No trailing zeros; count == 0 for zero (exponent is then
// meaningless).
struct Digits {
  char d[24];
  int count;
  int exponent;
  bool negative;
};

// The shortest round-trip digits of a finite x, from std::to_chars: the digits
// ICU rounds (double-conversion's SHORTEST mode gives the same ones).
void shortestDigits(double x, Digits& out) {
  out.negative = std::signbit(x);
  if (x == 0) {
    out.count = 0;
    out.exponent = 0;
    return;
  }
  // "d.ddde±XX" (the sign is dropped by formatting |x|); at most 17 digits.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  const char* p = buf;
  const char* const end = res.ptr;
  int n = 0;
  out.d[n++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') out.d[n++] = *p++;
  }
  ++p;  // 'e'
  const bool negativeExponent = *p == '-';
  ++p;  // sign
  int e = 0;
  for (; p != end; ++p) e = e * 10 + (*p - '0');
  out.exponent = negativeExponent ? -e : e;
  while (n > 0 && out.d[n - 1] == '0') --n;  // to_chars gives none, but be safe
  out.count = n;
}

// Rounds the digits half-to-even to `fractionDigits` digits after the point
// and drops the trailing zeros this leaves. A value that rounds to zero gets
// count == 0 and keeps its sign.
void roundDigits(Digits& v, int fractionDigits) {
  if (v.count == 0) return;
  const int keep = v.exponent + fractionDigits + 1;  // digits at magnitude >= -fractionDigits
  if (keep >= v.count) return;
  if (keep < 0) {
    v.count = 0;
    return;
  }
  const char first = v.d[keep];  // the most significant digit rounded away
  bool up;
  if (first != '5') {
    up = first > '5';
  } else if (v.count > keep + 1) {
    up = true;  // above the midpoint: the shortest digits end in a non-zero digit
  } else {
    up = keep > 0 && ((v.d[keep - 1] - '0') & 1);  // exactly halfway: to even
  }
  int n = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && v.d[i] == '9') --i;
    if (i < 0) {
      v.d[0] = '1';
      n = 1;
      ++v.exponent;
    } else {
      ++v.d[i];
      n = i + 1;
    }
  }
  while (n > 0 && v.d[n - 1] == '0') --n;
  v.count = n;
}

int clampFractionDigits(int k) { return std::clamp(k, 0, kMaxFractionDigits); }

// The en_US decimal text of x with at most k fraction digits, grouped or not.
std::string formatDecimal(double x, int k, bool grouped) {
  if (std::isnan(x)) return std::signbit(x) ? "-NaN" : "NaN";
  if (std::isinf(x)) return x < 0 ? "-\u221E" : "\u221E";

  // Whole numbers below 2^53, the solver's commonest values, are written
  // exactly as they are: their shortest digits are the integer itself.
  if (!grouped && std::fabs(x) < kTwoTo53 && x == std::trunc(x)) {
    if (x == 0) return std::signbit(x) ? "-0" : "0";
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x));
    return std::string(buf, res.ptr);
  }

  Digits v;
  shortestDigits(x, v);
  roundDigits(v, clampFractionDigits(k));

  const int sign = v.negative ? 1 : 0;
  if (v.count == 0) return v.negative ? "-0" : "0";

  // Integer digits (at least one) and fraction digits of the rounded value.
  const int intDigits = v.exponent >= 0 ? v.exponent + 1 : 1;
  const int fracDigits = std::max(0, v.count - v.exponent - 1);
  const int commas = grouped ? (intDigits - 1) / 3 : 0;
  const std::size_t length =
      static_cast<std::size_t>(sign + intDigits + commas + (fracDigits > 0 ? 1 + fracDigits : 0));

  std::string text(length, '0');
  char* out = text.data();
  if (sign) *out++ = '-';
  if (v.exponent >= 0) {
    // Digit i stands at magnitude exponent - i; the integer part is padded
    // with the zeros the string was filled with.
    for (int i = 0; i < intDigits; ++i) {
      if (grouped && i > 0 && (intDigits - i) % 3 == 0) *out++ = ',';
      *out++ = i < v.count ? v.d[i] : '0';
    }
    if (fracDigits > 0) {
      *out++ = '.';
      std::memcpy(out, v.d + intDigits, static_cast<std::size_t>(fracDigits));
    }
  } else {
    // "0." then -exponent-1 zeros (already there), then the digits.
    out += 1;  // the integer "0"
    *out++ = '.';
    out += -v.exponent - 1;
    std::memcpy(out, v.d, static_cast<std::size_t>(v.count));
  }
  return text;
}

}  // namespace

std::string decimalText(double x, int maxFractionDigits) { return formatDecimal(x, maxFractionDigits, false); }

std::string groupedDecimalText(double x, int maxFractionDigits) { return formatDecimal(x, maxFractionDigits, true); }

int decimalPlaces(double x) {
  // Equivalent to reading back groupedDecimalText(x, 12) up to its first
  // non-numeric character, computed from the digits without building it.
  // "NaN" and "∞" hold nothing numeric to read; four or more integer digits
  // are cut by a comma; whole numbers have no fraction digits.
  if (!(std::fabs(x) < 1000) || x == std::trunc(x)) return 0;
  Digits v;
  shortestDigits(x, v);
  roundDigits(v, 12);
  if (v.count == 0) return 0;     // "0" / "-0"
  if (v.exponent >= 3) return 0;  // four or more integer digits: a comma ends the number
  return std::max(0, v.count - v.exponent - 1);
}

std::string printfG(double x) {
  // The program never changes LC_NUMERIC, so snprintf writes a "." point.
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%g", x);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string doubleText(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";

  Digits v;
  shortestDigits(x, v);
  if (v.count == 0) return v.negative ? "-0.0" : "0.0";

  char buf[40];
  char* out = buf;
  if (v.negative) *out++ = '-';
  if (v.exponent < -4 || std::fabs(x) > kTwoTo53) {
    // Exponent form: "d[.ddd]e±XX", the exponent with at least two digits.
    *out++ = v.d[0];
    if (v.count > 1) {
      *out++ = '.';
      std::memcpy(out, v.d + 1, static_cast<std::size_t>(v.count - 1));
      out += v.count - 1;
    }
    *out++ = 'e';
    *out++ = v.exponent < 0 ? '-' : '+';
    const int e = std::abs(v.exponent);
    if (e >= 100) *out++ = static_cast<char>('0' + e / 100);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
  } else if (v.exponent >= 0) {
    // |x| <= 2^53: at most 16 integer digits.
    const int intDigits = v.exponent + 1;
    for (int i = 0; i < intDigits; ++i) *out++ = i < v.count ? v.d[i] : '0';
    *out++ = '.';
    if (v.count > intDigits) {
      std::memcpy(out, v.d + intDigits, static_cast<std::size_t>(v.count - intDigits));
      out += v.count - intDigits;
    } else {
      *out++ = '0';
    }
  } else {
    // 1e-4 <= |x| < 1: "0.", up to three zeros, the digits.
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -v.exponent - 1; ++i) *out++ = '0';
    std::memcpy(out, v.d, static_cast<std::size_t>(v.count));
    out += v.count;
  }
  return std::string(buf, out);
}

}  // namespace acm
