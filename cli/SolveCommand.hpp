#pragma once

#include <array>
#include <iosfwd>
#include <string>

namespace acm {

enum class SolveFormat { text, json, latex };

struct SolveOptions {
  std::array<std::string, 3> texts;  // a, b, c as typed
  SolveFormat format = SolveFormat::text;
  bool colour = false;  // ANSI colours in the text format
};

// Solves the typed coefficients and writes the solution (or the input error)
// in the chosen format. Returns the exit status: 0 solved, 1 input error.
int runSolve(const SolveOptions& options, std::ostream& out, std::ostream& err);

}  // namespace acm
