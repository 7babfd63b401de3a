#pragma once

#include <optional>
#include <string>

namespace acm {

// The one-line LaTeX of a typed quadratic that the history shows, polished:
// "x^2 + 5x + 6" for the texts 1, 5 and 6. Nothing when a text does not read
// as a number.
std::optional<std::string> calculationLatexLine(const std::string& aText, const std::string& bText,
                                                const std::string& cText);

}  // namespace acm
