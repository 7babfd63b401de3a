#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/AppSession.hpp"
#include "server/ServerOptions.hpp"

namespace acm {

// The HTTP server of the app: the page, its static files, and one app
// instance per open page, reached through the protocol in docs/protocol.md.
class AppServer {
 public:
  AppServer(ServerOptions options, AppSessionFactory factory);
  AppServer(const AppServer&) = delete;
  AppServer& operator=(const AppServer&) = delete;
  ~AppServer();

  // Reads the page and the assets, binds, and serves on background threads.
  // On failure (an unreadable page or asset folder, a placeholder for an
  // unknown asset, an address that cannot be bound) returns false with the
  // reason in `error`.
  bool start(std::string* error);

  // The port listened on; with options.port 0, the one the system chose.
  int port() const;

  // Ends every request and stream, then closes every instance. Open streams
  // notice within options.streamPoll. Safe to call more than once.
  void stop();

  std::size_t instanceCount() const;

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace acm
