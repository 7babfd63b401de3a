#include "history/CalculationLatex.hpp"

#include "core/NoluInputManager.hpp"
#include "core/NoluStringOutput.hpp"

namespace acm {

std::optional<std::string> calculationLatexLine(const std::string& aText, const std::string& bText,
                                                const std::string& cText) {
  auto digits = NoluInputManager::parseForRecord({aText, bText, cText}, true);
  if (!digits) return std::nullopt;
  std::string line;
  const char* const separators[] = {"x^2 + ", "x + ", ""};
  for (size_t i = 0; i < 3; ++i) {
    const Digit& digit = (*digits)[i];
    // An empty field has no number to write; the solver refuses such input
    // before a record is ever built.
    if (!digit.z) return std::nullopt;
    line += NoluStringOutput::formatDigit(digit, "", false, false, false, 10) + separators[i];
  }
  return NoluStringOutput::polishLatex(line);
}

}  // namespace acm
