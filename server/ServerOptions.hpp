#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace acm {

// A folder whose files are served under /assets/<urlPrefix><relative path>.
struct AssetDirectory {
  std::string urlPrefix;  // "" or ending in '/', e.g. "katex/"
  std::filesystem::path directory;
};

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0 picks any free port; AppServer::port() tells which

  std::filesystem::path pageFile;  // the page template with {{asset:NAME}} placeholders
  std::vector<AssetDirectory> assets;

  // An instance whose page has neither sent a request nor held a stream for
  // this long is closed.
  std::chrono::milliseconds grace = std::chrono::seconds(60);
  // How often instances past their grace period are looked for.
  std::chrono::milliseconds janitorInterval = std::chrono::seconds(5);
  std::size_t maxInstances = 500;

  std::size_t maxBodyBytes = 64 * 1024;
  std::chrono::milliseconds eventTimeout{2000};

  // An open event stream checks this often whether the server is stopping
  // or a newer stream replaced it; stop() takes at most about this long.
  std::chrono::milliseconds streamPoll{1000};
  // A stream with nothing to say sends a comment this often, which is also
  // how a page that went away is noticed.
  std::chrono::milliseconds streamKeepalive = std::chrono::seconds(15);

  // Threads for ordinary requests. Every open event stream holds a thread of
  // its own for as long as it is open, so the pool grows by up to one thread
  // per instance beyond this.
  std::size_t threads = 8;
};

}  // namespace acm
