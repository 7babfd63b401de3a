#pragma once

#include <string>
#include <string_view>

namespace acm {

// Turns the LaTeX of a solution step into text for a person at a terminal:
// x², ·, π, ∞, a/b for fractions, one line per row of an eqalign environment
// with the rows aligned at their "&". When colour is on, the two colour groups
// (\color{#5774f7}{…} and \color{#bf5afa}{…}) are written with ANSI colours;
// otherwise their contents are written plainly. The result may hold several
// lines, separated by "\n", without a final line break.
//
// Any text is accepted: unknown commands are written without their backslash,
// unbalanced braces are tolerated, and control characters and malformed UTF-8
// in the input never reach the terminal.
std::string terminalMath(std::string_view latex, bool colour);

}  // namespace acm
