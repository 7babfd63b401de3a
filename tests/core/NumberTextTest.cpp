#include "core/NumberText.hpp"

#include <gtest/gtest.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using acm::decimalPlaces;
using acm::decimalText;
using acm::doubleText;
using acm::groupedDecimalText;
using acm::printfG;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Random samples are smaller under the sanitizers, which slow the code down.
constexpr int kIcuSample = kSanitized ? 30'000 : 200'000;
constexpr int kPropertySample = kSanitized ? 20'000 : 100'000;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ICU's en_US decimal formatter, as the app used it: one per fraction-digit
// count, built once.
class IcuFormatters {
 public:
  static const IcuFormatters& instance() {
    static const IcuFormatters formatters;
    return formatters;
  }

  std::string grouped(double x, int k) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = at(k).formatDouble(x, status).toString(status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
  }

  std::string ungrouped(double x, int k) const {
    std::string text = grouped(x, k);
    std::erase(text, ',');
    return text;
  }

 private:
  IcuFormatters() {
    for (int k = 0; k <= 12; ++k) byK_.push_back(make(k));
    wide_ = make(999);
  }

  static icu::number::LocalizedNumberFormatter make(int k) {
    return icu::number::NumberFormatter::withLocale("en_US")
        .precision(icu::number::Precision::maxFraction(k))
        .roundingMode(UNUM_ROUND_HALFEVEN);
  }

  const icu::number::LocalizedNumberFormatter& at(int k) const {
    return k == 999 ? wide_ : byK_.at(static_cast<std::size_t>(k));
  }

  std::vector<icu::number::LocalizedNumberFormatter> byK_;
  icu::number::LocalizedNumberFormatter wide_;
};

std::string hex(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g (%a)", x, x);
  return buf;
}

// A deterministic mix of doubles that exercises every path of the rounding
// and the layout. Only the raw generator output is used (the standard
// distributions differ between libraries).
class SampleSource {
 public:
  explicit SampleSource(std::uint64_t seed) : rng_(seed) {}

  double next() {
    double x = 0;
    switch (below(12)) {
      case 0:  // any bit pattern: huge, tiny, subnormal, NaN, infinite
        x = std::bit_cast<double>(rng_());
        break;
      case 1:  // few-digit decimals n / 10^m
        x = static_cast<double>(below(2'000'001)) / pow10(static_cast<int>(below(8)));
        break;
      case 2:  // eighths: exact binary halfway cases
        x = static_cast<double>(below(20'001)) / 8;
        break;
      case 3:  // x.xx5-style decimal halfway cases
        x = static_cast<double>(below(100'000) * 10 + 5) / pow10(static_cast<int>(below(10)) + 1);
        break;
      case 4:  // powers of ten and their neighbours
        x = pow10(static_cast<int>(below(44)) - 22);
        x = nudge(x, static_cast<int>(below(5)) - 2);
        break;
      case 5:  // short decimals a few ulps off: 0.30000000000000004 and kin
        x = static_cast<double>(below(2'000'001)) / pow10(static_cast<int>(below(16)));
        x = nudge(x, static_cast<int>(below(7)) - 3);
        break;
      case 6:  // powers of two and their neighbours, over the whole range
        x = std::ldexp(1.0, static_cast<int>(below(2098)) - 1074);
        x = nudge(x, static_cast<int>(below(3)) - 1);
        break;
      case 7:  // large integers, above and below 2^53
        x = static_cast<double>(rng_() % 1'000'000'000'000'000'000ULL) * pow10(static_cast<int>(below(30)) - 18);
        break;
      case 8:  // random mantissas at moderate magnitudes
        x = std::ldexp(static_cast<double>(rng_() >> 11), static_cast<int>(below(120)) - 90);
        break;
      case 9:  // ratios like the solver's: p / q
        x = static_cast<double>(below(10'000)) / static_cast<double>(below(999) + 1);
        break;
      case 10:  // just below rounding carries: 9.99…, 999.9999…
        x = pow10(static_cast<int>(below(8)) - 2) - pow10(-static_cast<int>(below(16)) - 1);
        break;
      default: {  // special values
        static const double specials[] = {0.0, kNaN, kInf, 0.5, 1.0, 999.5, 1000.0, 5e-324, 1.7976931348623157e308};
        x = specials[below(std::size(specials))];
        break;
      }
    }
    return below(2) ? -x : x;
  }

  int fractionDigits() { return static_cast<int>(below(13)); }

 private:
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }

  static double pow10(int e) { return std::pow(10.0, e); }

  static double nudge(double x, int ulps) {
    for (; ulps > 0; --ulps) x = std::nextafter(x, kInf);
    for (; ulps < 0; ++ulps) x = std::nextafter(x, -kInf);
    return x;
  }

  std::mt19937_64 rng_;
};

// ---------------------------------------------------------------------------
// decimalText / groupedDecimalText

struct DecimalCase {
  double x;
  int k;
  const char* text;
};

TEST(NumberTextTest, DecimalTextExamples) {
  const DecimalCase cases[] = {
      {0.125, 2, "0.12"},  // the shortest digits are rounded, half to even
      {0.375, 2, "0.38"},
      {2.675, 2, "2.68"},  // printf would say 2.67
      {8.345, 2, "8.34"},  // printf would say 8.35
      {1234.5678, 2, "1234.57"},
      {1234.5678, 0, "1235"},
      {2.0, 5, "2"},
      {-1.0 / 3, 5, "-0.33333"},
      {1.0 / 3, 12, "0.333333333333"},
      {100000000000.0, 5, "100000000000"},
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {2.5, 0, "2"},
      {-2.5, 0, "-2"},
      {9.995, 2, "10"},  // the double is 9.99499999999999957…, but its shortest digits tie
      {9.985, 2, "9.98"},
      {9.9949, 2, "9.99"},
      {999.9999999999996, 12, "1000"},
      {0.30000000000000004, 12, "0.3"},
      {0.1, 12, "0.1"},
      {0.0005, 3, "0"},
      {0.0015, 3, "0.002"},
      {0.00015, 3, "0"},
      {0.0006, 3, "0.001"},
      {-0.001, 2, "-0"},  // a negative value that rounds to zero keeps its sign
      {-0.0, 2, "-0"},    // and so does −0 itself, as in ICU
      {0.0, 5, "0"},
      {1e21, 2, "1000000000000000000000"},
      {123456789012345678.0, 2, "123456789012345680"},  // shortest digits, zero-padded
      {5e-324, 12, "0"},
      {kNaN, 2, "NaN"},
      {-kNaN, 2, "-NaN"},  // ICU writes the sign of a NaN
      {kInf, 2, "\u221E"},
      {-kInf, 2, "-\u221E"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimalText(c.x, c.k), c.text) << hex(c.x) << " k=" << c.k;
  }
  EXPECT_EQ(decimalText(1e300, 2), "1" + std::string(300, '0'));
  EXPECT_EQ(decimalText(-1e300, 0), "-1" + std::string(300, '0'));
}

TEST(NumberTextTest, GroupedDecimalTextExamples) {
  const DecimalCase cases[] = {
      {1234.5678, 2, "1,234.57"},
      {1000.0, 2, "1,000"},
      {999.0, 2, "999"},
      {999.9999, 2, "1,000"},
      {-1234567.891, 1, "-1,234,567.9"},
      {12345.0, 0, "12,345"},
      {123456.0, 0, "123,456"},
      {100000000000.0, 5, "100,000,000,000"},
      {0.125, 2, "0.12"},
      {-0.001, 2, "-0"},
      {kNaN, 2, "NaN"},
      {-kInf, 2, "-\u221E"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(groupedDecimalText(c.x, c.k), c.text) << hex(c.x) << " k=" << c.k;
  }
}

TEST(NumberTextTest, FractionDigitsOutsideIcuRangeAreClamped) {
  // ICU accepts 0...999; below is treated as 0 and above as 999.
  EXPECT_EQ(decimalText(1.5, -3), "2");
  EXPECT_EQ(decimalText(5e-324, 5000), decimalText(5e-324, 999));
}

TEST(NumberTextTest, MatchesIcuAtManyFractionDigits) {
  const auto& icu = IcuFormatters::instance();
  for (double x : {5e-324, 2.2250738585072014e-308, 1e-300, 0.1, 1.0 / 3, -1e-20, 1.7976931348623157e308}) {
    EXPECT_EQ(decimalText(x, 999), icu.ungrouped(x, 999)) << hex(x);
    EXPECT_EQ(groupedDecimalText(x, 999), icu.grouped(x, 999)) << hex(x);
  }
}

TEST(NumberTextTest, MatchesIcuOnRandomSample) {
  const auto& icu = IcuFormatters::instance();
  SampleSource source(20240601);
  int failures = 0;
  for (int i = 0; i < kIcuSample && failures < 20; ++i) {
    const double x = source.next();
    const int k = source.fractionDigits();
    const std::string expected = icu.grouped(x, k);
    const std::string grouped = groupedDecimalText(x, k);
    std::string ungroupedExpected = expected;
    std::erase(ungroupedExpected, ',');
    const std::string ungrouped = decimalText(x, k);
    if (grouped != expected || ungrouped != ungroupedExpected) {
      ++failures;
      ADD_FAILURE() << hex(x) << " k=" << k << ": ICU \"" << expected << "\", grouped \"" << grouped
                    << "\", ungrouped \"" << ungrouped << "\"";
    }
  }
}

// ---------------------------------------------------------------------------
// decimalPlaces

// The fraction digits of the longest decimal number (optional sign, digits,
// optionally "." and digits) at the start of a text; 0 when there is none.
int fractionDigitsReadBack(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t intStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == intStart) return 0;  // nothing numeric to read
  if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9') {
    const std::size_t fracStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return static_cast<int>(i - fracStart);
  }
  return 0;
}

// The literal definition: the grouped 12-digit text, read back.
int decimalPlacesByDefinition(double x) { return fractionDigitsReadBack(groupedDecimalText(x, 12)); }

TEST(NumberTextTest, DecimalPlacesExamples) {
  const struct {
    double x;
    int places;
  } cases[] = {
      {0.5, 1},       {0.125, 3}, {1.0 / 3, 12}, {-1.0 / 3, 12}, {1.0000000000000004, 0}, {6.0, 0},
      {-6.0, 0},      {0.0, 0},   {-0.0, 0},     {999.5, 1},     {999.9999999999996, 0},  // rounds to "1,000"
      {1234.5, 0},                                                                        // "1,234.5" reads back as 1
      {0.1 + 0.2, 1}, {1e-13, 0}, {-4e-13, 0},   {5e-13, 0},  // exactly halfway: to the even 0
      {6e-13, 12},    {kNaN, 0},  {kInf, 0},     {-kInf, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimalPlaces(c.x), c.places) << hex(c.x);
    EXPECT_EQ(decimalPlacesByDefinition(c.x), c.places) << hex(c.x);
  }
}

TEST(NumberTextTest, DecimalPlacesMatchesDefinitionOnRandomSample) {
  const auto& icu = IcuFormatters::instance();
  SampleSource source(77);
  int failures = 0;
  for (int i = 0; i < kPropertySample && failures < 20; ++i) {
    const double x = source.next();
    const int expected = decimalPlacesByDefinition(x);
    const int actual = decimalPlaces(x);
    // And the definition on ICU's own text, as the app had it.
    const std::string icuText = icu.grouped(x, 12);
    const int byIcu = fractionDigitsReadBack(icuText);
    if (actual != expected || actual != byIcu) {
      ++failures;
      ADD_FAILURE() << hex(x) << ": " << actual << ", by definition " << expected << " (text \""
                    << groupedDecimalText(x, 12) << "\"), from ICU " << byIcu << " (\"" << icuText << "\")";
    }
  }
}

// ---------------------------------------------------------------------------
// printfG

TEST(NumberTextTest, PrintfGExamples) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {100.0, "100"},
      {1.0 / 3, "0.333333"},
      {2.675, "2.675"},
      {123456.0, "123456"},
      {1234567.0, "1.23457e+06"},
      {999999.5, "1e+06"},
      {1e6, "1e+06"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.000123456789, "0.000123457"},
      {1e300, "1e+300"},
      {5e-324, "4.94066e-324"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(printfG(c.x), c.text) << hex(c.x);
}

// ---------------------------------------------------------------------------
// doubleText

TEST(NumberTextTest, DoubleTextExamples) {
  const double twoTo53 = 9007199254740992.0;
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {-10.0, "-10.0"},
      {0.25, "0.25"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1e-05"},
      {0.000015, "1.5e-05"},
      {-0.000015, "-1.5e-05"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {twoTo53, "9007199254740992.0"},
      {-twoTo53, "-9007199254740992.0"},
      {twoTo53 + 2, "9.007199254740994e+15"},
      {1e16, "1e+16"},
      {1e100, "1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {4503599627370495.5, "4503599627370495.5"},  // 2^52 - 0.5
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(doubleText(c.x), c.text) << hex(c.x);
}

// An independent doubleText. The shortest digits by trial: "%.*e" rounds
// correctly, so for each precision the nearest digits are tried first, then
// their neighbours (just above a power of two the interval that reads back is
// lopsided, and the nearest digits may miss it while a neighbour hits it).
// The digits are then laid out by the rules.
std::string doubleTextReference(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  std::string digits;
  int exponent = 0;  // of the first digit
  for (int p = 0; p < 17 && digits.empty(); ++p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", p, std::fabs(x));
    std::string mantissa(buf, std::strchr(buf, 'e'));
    std::erase(mantissa, '.');
    const int scale = std::atoi(std::strchr(buf, 'e') + 1) - p;  // value = mantissa × 10^scale
    const long long nearest = std::stoll(mantissa);
    for (long long m : {nearest, nearest - 1, nearest + 1}) {
      const std::string candidate = std::to_string(m) + "e" + std::to_string(scale);
      if (m > 0 && std::strtod(candidate.c_str(), nullptr) == std::fabs(x)) {
        digits = std::to_string(m);
        exponent = scale + static_cast<int>(digits.size()) - 1;
        while (digits.back() == '0') digits.pop_back();
        break;
      }
    }
  }

  std::string out = x < 0 ? "-" : "";
  if (exponent < -4 || std::fabs(x) > 9007199254740992.0) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent) % 1000);
    out += exp;
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
      out += ".0";
    } else {
      out += digits.substr(0, intDigits);
      out += '.';
      out += digits.substr(intDigits);
    }
  }
  return out;
}

TEST(NumberTextTest, DoubleTextRoundTripsAndMatchesReference) {
  SampleSource source(4242);
  int failures = 0;
  for (int i = 0; i < kPropertySample && failures < 20; ++i) {
    const double x = source.next();
    const std::string text = doubleText(x);
    if (text != doubleTextReference(x)) {
      ++failures;
      ADD_FAILURE() << hex(x) << ": \"" << text << "\", reference \"" << doubleTextReference(x) << "\"";
    }
    if (std::isfinite(x)) {
      const double back = std::strtod(text.c_str(), nullptr);
      if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(x)) {
        ++failures;
        ADD_FAILURE() << hex(x) << ": \"" << text << "\" reads back as " << hex(back);
      }
    }
  }
}

}  // namespace
