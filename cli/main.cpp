// The acmethod command: factors a·x² + b·x + c by the AC method.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <map>

#include "cli/SolveCommand.hpp"

namespace {

// Colours only on a terminal, and never when the user has opted out.
bool wantsColour() {
  const char* noColour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && !(noColour && *noColour);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Factors a·x² + b·x + c by the AC method and explains every step."};
  app.require_subcommand(1);

  acm::SolveOptions solveOptions;
  std::vector<std::string> coefficients;
  auto* solve = app.add_subcommand("solve", "Factor a quadratic; put -- before negative numbers");
  const std::map<std::string, acm::SolveFormat> formats = {
      {"text", acm::SolveFormat::text}, {"json", acm::SolveFormat::json}, {"latex", acm::SolveFormat::latex}};
  solve->add_option("--format", solveOptions.format, "Output: text for reading, json or latex")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
  solve->add_option("coefficients", coefficients, "A B C: the typed texts of a, b and c, e.g. 1 5 6 or 1/2 -3 2π")
      ->expected(3)
      ->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }

  if (*solve) {
    std::copy(coefficients.begin(), coefficients.end(), solveOptions.texts.begin());
    solveOptions.colour = wantsColour();
    return acm::runSolve(solveOptions, std::cout, std::cerr);
  }
  return 2;
}
