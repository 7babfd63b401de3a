/*
 * Runs the history subcommand. It opens the store, takes the device's CalcManager, and then lists,
 * clears, removes or moves entries. Entry numbers count from 1, as the list prints them, and are
 * turned into indices from 0. A remove or move prints the new list, and a change the store refuses
 * ends with status 1.
 */
#include "cli/HistoryCommand.hpp"

#include <ostream>

#include "cli/TerminalMath.hpp"
#include "history/CalcManager.hpp"

namespace acm {
namespace {

void list(const CalcManager& manager, std::ostream& out) {
  const auto records = manager.calculations();
  if (records.empty()) {
    out << "The history is empty.\n";
    return;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& record = records[i];
    // Each entry is its LaTeX rendered for the terminal without colour, followed by its input
    // fields.
    out << i + 1 << ". " << terminalMath(record._latexString, false);
    std::string inputs;
    for (const auto& [field, text] : record.inputParameters) {
      inputs += (inputs.empty() ? "" : ", ") + field + " = " + text;
    }
    if (!inputs.empty()) out << "    (" << inputs << ")";
    out << '\n';
  }
}

}  // namespace

int runHistory(const HistoryOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  auto database = DefaultsDatabase::open(options.dataDirectory, &error);
  if (!database) {
    err << "Cannot open the history store: " << error << '\n';
    return 1;
  }
  auto manager = CalcManager::shared(database, options.device);
  // The count is taken before any change, so clear can report how many entries were there.
  const size_t count = manager->calculations().size();
  auto validEntry = [&](size_t number) {
    if (number >= 1 && number <= count) return true;
    err << "There is no entry " << number << "; the history has " << count << (count == 1 ? " entry" : " entries")
        << ".\n";
    return false;
  };

  bool stored = true;
  if (options.action == "list") {
    list(*manager, out);
  } else if (options.action == "clear") {
    stored = manager->clearCalculations();
    if (stored) out << "Cleared " << count << (count == 1 ? " entry" : " entries") << ".\n";
  } else if (options.action == "remove") {
    if (!validEntry(options.numbers.at(0))) return 1;
    stored = manager->removeCalculation(options.numbers[0] - 1);
    if (stored) list(*manager, out);
  } else if (options.action == "move") {
    if (!validEntry(options.numbers.at(0)) || !validEntry(options.numbers.at(1))) return 1;
    stored = manager->moveCalculation(options.numbers[0] - 1, options.numbers[1] - 1);
    if (stored) list(*manager, out);
  }
  // An action that matches none of the four leaves stored true and returns 0.
  if (!stored) {
    err << "The history store refused the change.\n";
    return 1;
  }
  return 0;
}

}  // namespace acm
