#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace acm {

struct HistoryOptions {
  std::filesystem::path dataDirectory;
  std::string device = "local";
  std::string action;                // list, clear, remove, move
  std::vector<std::size_t> numbers;  // entry numbers as list shows them, from 1
};

// Shows or repairs a device's history in the store the app uses. Returns the
// exit status: 0 done, 1 an entry number outside the list or a store error.
int runHistory(const HistoryOptions& options, std::ostream& out, std::ostream& err);

}  // namespace acm
