#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace acm {

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::filesystem::path dataDirectory;
  // The page and its scripts (web/) and the folder holding node_modules.
  std::filesystem::path webRoot;
  std::filesystem::path nodeModules;
  std::chrono::seconds grace{60};
  std::size_t maxInstances = 500;
  std::size_t appThreads = 2;
};

// Serves the app until SIGINT or SIGTERM. Returns the exit status: 0 after a
// clean stop, 1 when the server could not start.
int runServe(const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace acm
