// Normalisation of finished LaTeX before it is shown or stored.
#include <array>
#include <cctype>

#include "core/NoluStringOutput.hpp"
#include "core/TextTools.hpp"

namespace acm {
namespace {

void trimHorizontalSpace(std::string& text) {
  auto isHorizontal = [](char c) { return c == ' ' || c == '\t'; };
  size_t begin = 0;
  while (begin < text.size() && isHorizontal(text[begin])) ++begin;
  size_t end = text.size();
  while (end > begin && isHorizontal(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
}

// Deletes the first ".0" unless a digit follows it: "2.0x" loses its noise,
// "2.05" keeps its digits.
void dropFirstPointZero(std::string& text) {
  size_t pos = text.find(".0");
  if (pos == std::string::npos) return;
  size_t after = pos + 2;
  if (after < text.size() && std::isdigit(static_cast<unsigned char>(text[after]))) return;
  text.erase(pos, 2);
}

// A leading roman case label such as "II)" is a label, not a closing
// parenthesis, so it must not grow.
void restoreCaseLabel(std::string& text) {
  static const std::array<const char*, 10> labels = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
  for (const char* label : labels) {
    std::string grown = std::string(label) + "\\right)";
    if (text.starts_with(grown)) replaceAll(text, grown, std::string(label) + ")");
  }
}

void polishPass(std::string& text) {
  trimHorizontalSpace(text);
  replaceAll(text, "  ", " ");
  replaceAll(text, "\\quad", "\\quad ");
  replaceAll(text, ". ", " ");
  replaceAll(text, "(", "\\left(");
  replaceAll(text, ")", "\\right)");
  replaceAll(text, "\\left\\left", "\\left");
  replaceAll(text, "\\right\\right", "\\right");
  replaceAll(text, " 1x", "x");
  replaceAll(text, " 0x", "");
  replaceAll(text, ".0\\quad", "\\quad");
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  dropFirstPointZero(text);
  for (auto [from, to] : {std::pair{"+-", "-"}, {"-+", "-"}, {"+ -", "-"}, {"- +", "-"}, {"+ +", "+"},
                          {"++", "+"}, {"--", "+"}, {"- -", "+"}}) {
    replaceAll(text, from, to);
  }
  replaceAll(text, "*", "\\cdot ");
  replaceAll(text, "= +", "=");
  replaceAll(text, "=+", "=");
  restoreCaseLabel(text);
}

}  // namespace

std::string NoluStringOutput::polishLatex(std::string_view latex) {
  std::string text(latex);
  // Every pass that changes the text removes noise or reaches the pass's
  // fixed point, so the loop ends on real input; the cap only guards against
  // a pathological text keeping the app busy.
  const size_t maxPasses = text.size() + 16;
  for (size_t pass = 0; pass < maxPasses; ++pass) {
    std::string before = text;
    polishPass(text);
    if (text == before) break;
  }
  replaceAll(text, "\\color", "\\;\\color");
  return text;
}

}  // namespace acm
