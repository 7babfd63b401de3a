#pragma once

#include <array>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace acm {

enum class SolveFormat { text, json, latex };

struct SolveOptions {
  std::array<std::string, 3> texts;  // a, b, c as typed
  SolveFormat format = SolveFormat::text;
  bool colour = false;         // ANSI colours in the text format
  std::string language = "en";  // of the step titles and messages
  // When set, a solved calculation is added to this data directory's history
  // of the device, as the input screen does.
  std::optional<std::filesystem::path> saveToDataDirectory;
  std::string device = "local";
};

// Solves the typed coefficients and writes the solution (or the input error)
// in the chosen format. Returns the exit status: 0 solved, 1 input error or
// a history that could not be saved.
int runSolve(const SolveOptions& options, std::ostream& out, std::ostream& err);

}  // namespace acm
