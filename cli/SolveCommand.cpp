/*
 * Runs one calculation from the command line. The three field texts go through the same solver as
 * the input screen, under tags 1 to 3. The result is written as one JSON line, as LaTeX or as
 * terminal text. When a data directory is given, a successful solve is stored in the history
 * first; if that fails, the run ends with status 1 before anything is written.
 */
#include "cli/SolveCommand.hpp"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "cli/TerminalMath.hpp"
#include "core/Localizer.hpp"
#include "core/NoluInputManager.hpp"
#include "history/CalcManager.hpp"
#include "history/CalculationLatex.hpp"
#include "solver/NoluACMethod.hpp"

namespace acm {
namespace {

// The fields a, b and c carry the tags 1, 2 and 3, as on the input screen.
constexpr int kTagA = 1, kTagB = 2, kTagC = 3;

const char* fieldName(int tag) {
  switch (tag) {
    case kTagA: return "a";
    case kTagB: return "b";
    case kTagC: return "c";
  }
  return "?";
}

// Invalid UTF-8 is replaced with the replacement character rather than throwing.
std::string dumpJson(const nlohmann::ordered_json& json) {
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void writeJson(const SolveResult& result, const SolveOptions& options, std::ostream& out) {
  nlohmann::ordered_json json;
  if (const auto* error = std::get_if<SolveError>(&result)) {
    json["ok"] = false;
    json["errorKey"] = error->errorKey;
    // The tag is null when the error belongs to no single field.
    json["tag"] = error->tag ? nlohmann::ordered_json(*error->tag) : nlohmann::ordered_json(nullptr);
  } else {
    const auto& solved = std::get<SolveSuccess>(result);
    json["ok"] = true;
    auto& steps = json["steps"] = nlohmann::ordered_json::array();
    for (const auto& step : solved.solutionSteps) {
      steps.push_back({{"title", step.title}, {"latexString", step.latexString}});
    }
    json["a"] = solved.a;
    json["b"] = solved.b;
    json["c"] = solved.c;
    json["withFraction"] = solved.withFraction;
    auto line = calculationLatexLine(options.texts[0], options.texts[1], options.texts[2]);
    // The line is null when calculationLatexLine gives none for these texts.
    json["latexLine"] = line ? nlohmann::ordered_json(*line) : nlohmann::ordered_json(nullptr);
  }
  out << dumpJson(json) << '\n';
}

void writeLatex(const SolveSuccess& solved, std::ostream& out) {
  for (const auto& step : solved.solutionSteps) {
    // Titles are written as % comments, so the output stays valid LaTeX.
    if (!step.title.empty()) out << "% " << step.title << '\n';
    out << step.latexString << '\n';
  }
}

void writeText(const SolveSuccess& solved, bool colour, std::ostream& out) {
  bool firstStep = true;
  for (const auto& step : solved.solutionSteps) {
    const auto& title = step.title;
    if (!title.empty()) {
      // A blank line separates titled steps, but there is none before the first step.
      if (!firstStep) out << '\n';
      // The escapes turn bold on and reset it around the title.
      out << (colour ? "\x1b[1m" + title + "\x1b[0m" : title) << '\n';
    }
    firstStep = false;
    std::istringstream lines(terminalMath(step.latexString, colour));
    for (std::string line; std::getline(lines, line);) {
      // Each non-empty line of the rendered step is indented by two spaces, and empty lines are
      // dropped.
      if (!line.empty()) out << "  " << line << '\n';
    }
  }
}

bool saveToHistory(const SolveOptions& options, std::ostream& err) {
  std::string error;
  auto database = DefaultsDatabase::open(*options.saveToDataDirectory, &error);
  if (!database) {
    err << "Cannot open the history store: " << error << '\n';
    return false;
  }
  auto manager = CalcManager::shared(database, options.device);
  // The history entry is built again from the raw field texts, not from the result already
  // computed.
  if (!buildCalculation(*manager, options.texts[0], options.texts[1], options.texts[2])) {
    err << "The calculation could not be added to the history.\n";
    return false;
  }
  return true;
}

}  // namespace

int runSolve(const SolveOptions& options, std::ostream& out, std::ostream& err) {
  const Localizer& localizer = Localizer::forLanguage(options.language);
  NoluStringOutput output;
  output.localizer = &localizer;
  NoluInputManager inputManager(output);
  NoluACMethod solver(output, inputManager);
  output.reset();
  SolveResult result =
      solver.solve(options.texts[0], kTagA, options.texts[1], kTagB, options.texts[2], kTagC);

  const bool solved = std::holds_alternative<SolveSuccess>(result);
  if (solved && options.saveToDataDirectory && !saveToHistory(options, err)) return 1;

  if (options.format == SolveFormat::json) {
    writeJson(result, options, out);
    // JSON output reports an error in the JSON itself, and the exit status is still 1.
    return solved ? 0 : 1;
  }
  if (const auto* error = std::get_if<SolveError>(&result)) {
    // The error key is turned into a message in the chosen language.
    const std::string message = localizer.text(error->errorKey);
    if (error->tag) err << "Error in field " << fieldName(*error->tag) << ": " << message << '\n';
    else err << "Error: " << message << '\n';
    return 1;
  }
  const auto& solution = std::get<SolveSuccess>(result);
  if (options.format == SolveFormat::latex) writeLatex(solution, out);
  else writeText(solution, options.colour, out);
  return 0;
}

}  // namespace acm
