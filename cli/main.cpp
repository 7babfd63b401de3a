// The acmethod command: factors a·x² + b·x + c by the AC method, and shows
// or repairs the history the app keeps.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <map>

#include "cli/EventsCommand.hpp"
#include "cli/HistoryCommand.hpp"
#include "cli/ServeCommand.hpp"
#include "cli/SolveCommand.hpp"
#include "platform/UserDefaults.hpp"
#include "services/AppLanguage.hpp"

namespace {

// Colours only on a terminal, and never when the user has opted out.
bool wantsColour() {
  // Colour is turned off by NO_COLOR only when it holds a non-empty value, and output that is not
  // a terminal, such as a pipe or a file, is never coloured.
  const char* noColour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && !(noColour && *noColour);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Factors a·x² + b·x + c by the AC method and explains every step."};
  // Exactly one subcommand is required. Without one, parse throws and main returns status 2.
  app.require_subcommand(1);

  // The subcommands bind their --data-dir and --device options to these same variables. Since only
  // one subcommand runs, each variable ends up holding either that subcommand's value or the
  // default.
  std::string dataDirectory = acm::defaultDataDirectory().string();
  std::string device = "local";

  acm::SolveOptions solveOptions;
  std::vector<std::string> coefficients;
  bool save = false;
  // A negative coefficient such as -3 would otherwise be read as an option, which is why the help
  // text asks for -- first.
  auto* solve = app.add_subcommand("solve", "Factor a quadratic; put -- before negative numbers");
  const std::map<std::string, acm::SolveFormat> formats = {
      {"text", acm::SolveFormat::text}, {"json", acm::SolveFormat::json}, {"latex", acm::SolveFormat::latex}};
  // The typed name is matched case-insensitively and turned into the enum. Any other name is a
  // parse error.
  solve->add_option("--format", solveOptions.format, "Output: text for reading, json or latex")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
  solve->add_flag("--save", save, "Add the calculation to the device's history, as the app does");
  solve->add_option("--data-dir", dataDirectory, "Where the history is stored")->capture_default_str();
  solve->add_option("--device", device, "Whose history (one browser is one device)")->capture_default_str();
  // The three texts are kept as strings, so runSolve gets the input as typed, for example "1/2" or
  // "2π".
  solve->add_option("coefficients", coefficients, "A B C: the typed texts of a, b and c, e.g. 1 5 6 or 1/2 -3 2π")
      ->expected(3)
      ->required();

  acm::HistoryOptions historyOptions;
  auto* history = app.add_subcommand("history", "Show or repair a device's history");
  history->add_option("--data-dir", dataDirectory, "Where the history is stored")->capture_default_str();
  history->add_option("--device", device, "Whose history (one browser is one device)")->capture_default_str();
  history->require_subcommand(1);
  history->add_subcommand("list", "List the entries, newest first, numbered from 1");
  history->add_subcommand("clear", "Remove every entry");
  // The entry numbers are collected in historyOptions.numbers for both remove (one number) and
  // move (two numbers). The action name set later tells runHistory which case applies.
  history->add_subcommand("remove", "Remove entry N")
      ->add_option("N", historyOptions.numbers, "Entry number as list shows it")
      ->expected(1)
      ->required()
      ->check(CLI::PositiveNumber);
  history->add_subcommand("move", "Move entry FROM so that it becomes entry TO")
      ->add_option("FROM TO", historyOptions.numbers, "Entry numbers as list shows them")
      ->expected(2)
      ->required()
      ->check(CLI::PositiveNumber);

  acm::ServeOptions serveOptions;
  // The defaults are built from the source directory given at compile time. They are copied into
  // strings so that CLI11 can show and override them, and the results are written back at
  // dispatch.
  serveOptions.webRoot = std::filesystem::path(ACMETHOD_SOURCE_DIR) / "web";
  serveOptions.nodeModules = std::filesystem::path(ACMETHOD_SOURCE_DIR) / "node_modules";
  std::string webRoot = serveOptions.webRoot.string(), nodeModules = serveOptions.nodeModules.string();
  // The grace period is parsed as a whole number of seconds and converted to std::chrono::seconds
  // only after parsing.
  int graceSeconds = 60;
  auto* serve = app.add_subcommand("serve", "Run the app in the browser");
  serve->add_option("--host", serveOptions.host, "Address to listen on")->capture_default_str();
  serve->add_option("--port", serveOptions.port, "Port to listen on (0 picks a free one)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  serve->add_option("--data-dir", dataDirectory, "Where the app keeps its data")->capture_default_str();
  serve->add_option("--web-root", webRoot, "The page and its scripts")->capture_default_str();
  serve->add_option("--node-modules", nodeModules, "Where the front-end packages are installed")->capture_default_str();
  serve->add_option("--grace", graceSeconds, "Seconds an app instance outlives its page")
      ->capture_default_str()
      ->check(CLI::Range(1, 86400));
  serve->add_option("--max-instances", serveOptions.maxInstances, "App instances at most")
      ->capture_default_str()
      ->check(CLI::Range(1, 100000));

  acm::EventsOptions eventsOptions;
  std::string eventsDevice;
  auto* events = app.add_subcommand("events", "List the analytics events the app logged, newest first");
  events->add_option("--data-dir", dataDirectory, "Where the app keeps its data")->capture_default_str();
  // If --device is left empty, events from every device are listed. Only a non-empty value sets
  // the device filter.
  events->add_option("--device", eventsDevice, "Only this device's events");
  events->add_option("--limit", eventsOptions.limit, "How many")->capture_default_str()->check(CLI::Range(1, 1000000));
  events->add_flag("--json", eventsOptions.json, "One JSON object per line");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help text or the error message. A status of 0, as for --help, stays 0,
    // and any other status becomes 2.
    int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }

  if (*solve) {
    // Because exactly three values are required, the copy fills the three-element texts array
    // exactly.
    std::copy(coefficients.begin(), coefficients.end(), solveOptions.texts.begin());
    solveOptions.colour = wantsColour();
    solveOptions.language = acm::processLanguageCode();
    // saveToDataDirectory is set only with --save. Otherwise it stays empty and nothing is added
    // to the history.
    if (save) solveOptions.saveToDataDirectory = dataDirectory;
    solveOptions.device = device;
    return acm::runSolve(solveOptions, std::cout, std::cerr);
  }
  if (*serve) {
    serveOptions.dataDirectory = dataDirectory;
    serveOptions.webRoot = webRoot;
    serveOptions.nodeModules = nodeModules;
    serveOptions.grace = std::chrono::seconds(graceSeconds);
    return acm::runServe(serveOptions, std::cout, std::cerr);
  }
  if (*events) {
    eventsOptions.dataDirectory = dataDirectory;
    if (!eventsDevice.empty()) eventsOptions.device = eventsDevice;
    return acm::runEvents(eventsOptions, std::cout, std::cerr);
  }
  if (*history) {
    historyOptions.dataDirectory = dataDirectory;
    historyOptions.device = device;
    // History requires exactly one nested subcommand, so front() always exists. Its name (list,
    // clear, remove or move) becomes the action.
    historyOptions.action = history->get_subcommands().front()->get_name();
    return acm::runHistory(historyOptions, std::cout, std::cerr);
  }
  // Every subcommand is handled above. This status 2 only comes into play if none of them was
  // selected.
  return 2;
}
