#include "core/NumberPart.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <optional>

namespace acm {
namespace {

struct CodePoint {
  UChar32 value;
  size_t offset;  // byte offset in the text
  size_t length;  // bytes
};

// Malformed UTF-8 decodes to a negative code point, which is no letter and
// no constant, so it ends as an unreadable number.
std::vector<CodePoint> codePoints(std::string_view text) {
  std::vector<CodePoint> points;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    points.push_back({c, static_cast<size_t>(start), static_cast<size_t>(i - start)});
  }
  return points;
}

bool isLetter(UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0; }

// A part that is exactly the symbol, or "-" and the symbol, stands for 1 of it;
// otherwise the symbol is a factor of the number before it.
std::string takeSymbol(std::string_view part, std::string_view symbol) {
  std::string text(part);
  const bool standsAlone = text == symbol || (text.size() == symbol.size() + 1 && text[0] == '-' &&
                                              std::string_view(text).substr(1) == symbol);
  std::string result;
  size_t pos = 0;
  while (true) {
    size_t found = text.find(symbol, pos);
    result.append(text, pos, found == std::string::npos ? std::string::npos : found - pos);
    if (found == std::string::npos) break;
    if (standsAlone) result += '1';
    pos = found + symbol.size();
  }
  return result;
}

}  // namespace

std::optional<double> readDecimal(std::string_view text) {
  size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  size_t digits = 0, points = 0;
  for (size_t i = pos; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) ++digits;
    else if (text[i] == '.') ++points;
    else return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  // strtod_l in the C locale reads "." as the point whatever the process
  // locale, and turns overlong digit strings into infinity or zero as IEEE
  // rounding would.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string copy(text);
  return strtod_l(copy.c_str(), nullptr, cLocale);
}

std::variant<NumberPart, InputError> readNumberPart(std::string_view text) {
  NumberPart part;
  const auto& pi = NaturalConstant::pi();
  const auto& e = NaturalConstant::e();

  auto points = codePoints(text);
  size_t piCount = 0, eCount = 0;
  for (const auto& point : points) {
    if (point.value == 0x03C0) ++piCount;
    if (point.value == 'e') ++eCount;
  }
  if (piCount + eCount > 1) return InputError{"toManyNaturalConstantsInSubstring"};
  std::string rest(text);
  if (piCount + eCount == 1) {
    UChar32 last = points.back().value;
    if (last != 0x03C0 && last != 'e') return InputError{"naturalConstantInWrongPositionOfSubstring"};
    const NaturalConstant& constant = piCount == 1 ? pi : e;
    part.constants.push_back(constant);
    rest = takeSymbol(rest, constant.key);
  }

  points = codePoints(rest);
  std::vector<size_t> letters;
  for (size_t i = 0; i < points.size(); ++i) {
    if (isLetter(points[i].value)) letters.push_back(i);
  }
  if (letters.size() >= 2) return InputError{"toManyVariablesInSubstring"};
  if (letters.size() == 1) {
    if (letters[0] != points.size() - 1) return InputError{"naturalConstantInWrongPositionOfSubstring"};
    const auto& letter = points[letters[0]];
    part.variable = rest.substr(letter.offset, letter.length);
    part.powerOfVariable = 1;
    rest = takeSymbol(rest, part.variable);
  }

  auto value = readDecimal(rest);
  if (!value) return InputError{"inputParameterError"};
  part.value = *value;
  return part;
}

}  // namespace acm
