#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace acm {

struct EventsOptions {
  std::filesystem::path dataDirectory{};
  std::optional<std::string> device{};  // every device's events when absent
  std::size_t limit = 20;
  bool json = false;  // one JSON object per line instead of a table
};

// Shows the newest analytics events the app logged, newest first. Returns
// the exit status: 0 shown (also when there are none), 1 the store cannot be
// opened.
int runEvents(const EventsOptions& options, std::ostream& out, std::ostream& err);

}  // namespace acm
