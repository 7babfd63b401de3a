#include "server/AppServer.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "server/ApiRoutes.hpp"
#include "server/ConnectionThreads.hpp"
#include "server/HttpAnswers.hpp"
#include "server/PageTemplate.hpp"
#include "server/SecurityHeaders.hpp"
#include "server/ServerState.hpp"
#include "server/StaticRoutes.hpp"

namespace acm {
namespace {

// The methods a path answers to, for telling 405 from 404.
std::vector<std::string_view> methodsOf(std::string_view path) {
  if (path == "/" || (path.starts_with("/assets/") && path.size() > 8)) return {"GET", "HEAD"};
  if (path == "/api/launch") return {"POST"};
  constexpr std::string_view instances = "/api/i/";
  if (!path.starts_with(instances)) return {};
  std::string_view rest = path.substr(instances.size());
  std::size_t slash = rest.find('/');
  if (slash == 0 || slash == std::string_view::npos) return {};
  std::string_view action = rest.substr(slash + 1);
  if (action == "stream") return {"GET", "HEAD"};
  if (action == "events" || action == "snapshot") return {"POST"};
  return {};
}

std::string_view reasonFor(int status) {
  switch (status) {
    case 400: return "badRequest";
    case 404: return "notFound";
    case 405: return "methodNotAllowed";
    case 413: return "bodyTooLarge";
    case 414: return "uriTooLong";
    case 416: return "rangeNotSatisfiable";
    case 503: return "unavailable";
    default: return status < 500 ? "badRequest" : "internalError";
  }
}

// httplib's own refusals (no route, an unparsable request, a body past the
// limit) come without a body; they get the API's JSON form. Answers that a
// route already wrote have a Content-Type and are left alone.
httplib::Server::HandlerResponse describeError(const httplib::Request& req, httplib::Response& res) {
  if (res.has_header("Content-Type")) return httplib::Server::HandlerResponse::Unhandled;
  std::vector<std::string_view> methods = methodsOf(req.path);
  if ((res.status == 404 || res.status == 400) && !methods.empty() &&
      std::find(methods.begin(), methods.end(), req.method) == methods.end()) {
    res.status = 405;
    std::string allow;
    for (std::string_view method : methods) allow.append(allow.empty() ? "" : ", ").append(method);
    res.set_header("Allow", allow);
  }
  setError(res, res.status, reasonFor(res.status));
  return httplib::Server::HandlerResponse::Handled;
}

std::optional<std::string> readPageTemplate(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// httplib's default socket options set SO_REUSEPORT, with which a second
// server started on the same port would silently share its connections
// (and see none of its instances). SO_REUSEADDR alone still allows a quick
// restart while old connections linger in TIME_WAIT.
void reuseAddressOnly(socket_t socket) {
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

struct AppServer::Running {
  Running(ServerOptions options, AppSessionFactory factory) : state(std::move(options), std::move(factory)) {}

  bool prepare(std::string& error);
  void configure();
  void runJanitor();

  ServerState state;
  httplib::Server http;
  std::thread listener;
  std::atomic<bool> listenerDone{false};
  int port = 0;
  bool started = false;
  bool stopped = false;

  std::thread janitor;
  std::mutex janitorMutex;
  std::condition_variable janitorWake;
  bool janitorStop = false;
};

bool AppServer::Running::prepare(std::string& error) {
  std::optional<std::string> pageTemplate = readPageTemplate(state.options.pageFile);
  if (!pageTemplate) {
    error = "cannot read the page " + state.options.pageFile.string();
    return false;
  }
  state.assets = AssetCatalogue::load(state.options.assets, error);
  if (!state.assets) return false;
  std::optional<std::string> page = renderPage(*pageTemplate, *state.assets, error);
  if (!page) return false;
  state.page = describeAsset("index.html", std::move(*page));
  return true;
}

void AppServer::Running::configure() {
  const ServerOptions& options = state.options;
  httplib::Headers headers;
  for (const auto& [name, value] : securityHeaders()) headers.emplace(name, value);
  http.set_default_headers(std::move(headers));
  http.set_payload_max_length(options.maxBodyBytes);
  http.set_socket_options(reuseAddressOnly);
  // Answers go out as headers and body in separate writes; with Nagle's
  // algorithm the body would wait for the client's delayed ACK, some 40 ms
  // on every request.
  http.set_tcp_nodelay(true);
  // A page makes a request per tap; httplib's default of five requests per
  // connection would have it reconnect all the time.
  http.set_keep_alive_max_count(1000);
  std::size_t threadLimit = options.threads + options.maxInstances;
  http.new_task_queue = [threadLimit] { return new ConnectionThreads(threadLimit); };
  http.set_pre_routing_handler([maxBody = options.maxBodyBytes](const httplib::Request& req, httplib::Response& res) {
    return refuseUnreadableBody(req, res, maxBody);
  });
  http.set_error_handler(httplib::Server::HandlerWithResponse(describeError));
  addStaticRoutes(http, state);
  addApiRoutes(http, state);
}

void AppServer::Running::runJanitor() {
  std::unique_lock lock(janitorMutex);
  while (!janitorWake.wait_for(lock, state.options.janitorInterval, [this] { return janitorStop; })) {
    lock.unlock();
    // Closing waits for the app's queue; no lock is held meanwhile.
    for (const auto& instance : state.registry.evictIdle(state.options.grace)) instance->session->close();
    lock.lock();
  }
}

AppServer::AppServer(ServerOptions options, AppSessionFactory factory)
    : running_(std::make_unique<Running>(std::move(options), std::move(factory))) {
  assert(running_->state.factory);
}

AppServer::~AppServer() { stop(); }

bool AppServer::start(std::string* error) {
  Running& r = *running_;
  assert(!r.started && "an AppServer starts once");
  r.started = true;
  std::string reason;
  if (!r.prepare(reason)) {
    if (error) *error = reason;
    return false;
  }
  r.configure();
  const ServerOptions& options = r.state.options;
  r.port = options.port == 0 ? r.http.bind_to_any_port(options.host)
                             : (r.http.bind_to_port(options.host, options.port) ? options.port : -1);
  if (r.port <= 0) {
    r.port = 0;
    if (error) *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
    return false;
  }
  r.listener = std::thread([&r] {
    r.http.listen_after_bind();
    r.listenerDone = true;
  });
  // httplib's stop() does nothing until the listener runs, so a stop()
  // right after start() must not overtake it.
  while (!r.http.is_running() && !r.listenerDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  r.janitor = std::thread([&r] { r.runJanitor(); });
  return true;
}

int AppServer::port() const { return running_->port; }

void AppServer::stop() {
  Running& r = *running_;
  if (r.stopped) return;
  r.stopped = true;
  r.state.stopping = true;
  // Closes the listening socket only; connections in progress run on.
  if (r.listener.joinable()) r.http.stop();
  // A closed session wakes the streams waiting for its batches, so they see
  // the stop now rather than at their next poll.
  for (const auto& instance : r.state.registry.removeAll()) instance->session->close();
  if (r.listener.joinable()) r.listener.join();
  if (r.janitor.joinable()) {
    {
      std::lock_guard lock(r.janitorMutex);
      r.janitorStop = true;
    }
    r.janitorWake.notify_all();
    r.janitor.join();
  }
  // A launch that was under way when the stop began may have added one.
  for (const auto& instance : r.state.registry.removeAll()) instance->session->close();
}

std::size_t AppServer::instanceCount() const { return running_->state.registry.size(); }

}  // namespace acm
