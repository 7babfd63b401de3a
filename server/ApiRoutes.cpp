/*
 * Serves the JSON API over httplib. A launch reserves a registry slot, makes and launches a
 * session, registers it under a fresh id, and gives a first-time browser a device cookie. Events,
 * snapshots and streams reach an instance only when the request's device cookie matches the device
 * that launched it. Streams turn the session's batches into event-stream frames through a chunked
 * provider that polls the session on each turn. Every POST route first passes the mutation header
 * check, and refuseUnreadableBody runs before any route.
 */
#include "server/ApiRoutes.hpp"

#include <cassert>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/DeviceCookie.hpp"
#include "server/EventStreamFrames.hpp"
#include "server/HttpAnswers.hpp"
#include "server/LaunchRequest.hpp"
#include "server/RandomId.hpp"
#include "server/RequestChecks.hpp"

namespace acm {
namespace {

using Instance = InstanceRegistry::Instance;

// Collects every Cookie header, since a request may carry several, and lets deviceFromCookies pick
// the device; nullopt means the request has none.
std::optional<std::string> requestDevice(const httplib::Request& req) {
  std::vector<std::string> cookies;
  for (std::size_t i = 0, count = req.get_header_value_count("Cookie"); i < count; ++i) {
    cookies.push_back(req.get_header_value("Cookie", i));
  }
  return deviceFromCookies(cookies);
}

// The instance named in the path, when the request's device launched it.
std::optional<InstanceRegistry::Use> instanceOfRequest(ServerState& state, const httplib::Request& req,
                                                       bool forStream) {
  std::optional<std::string> device = requestDevice(req);
  if (!device) return std::nullopt;
  std::string id = req.matches[1].str();
  // A stream opens through openStream, whose Use pumpStream later checks for superseded(); events
  // and snapshots take a plain use.
  return forStream ? state.registry.openStream(id, *device) : state.registry.use(id, *device);
}

// Null entries are skipped, so a reservation that evicted nothing can be passed in as it is.
void closeSessions(const std::vector<std::shared_ptr<Instance>>& instances) {
  for (const auto& instance : instances) {
    if (instance) instance->session->close();
  }
}

// The launch answer is the session's {v, snapshot} with the instance id in
// front; spliced as text, because the snapshot can be large and is already
// encoded.
std::string withInstance(const std::string& id, std::string_view launched) {
  // Example: for id "ab" and launched " {\"v\":3,...}" the answer is {"instance":"ab","v":3,...};
  // for "{}" no comma is added and the answer is {"instance":"ab"}.
  std::size_t open = launched.find_first_not_of(" \t\r\n");
  assert(open != std::string_view::npos && launched[open] == '{');
  std::size_t first = launched.find_first_not_of(" \t\r\n", open + 1);
  std::string answer = "{\"instance\":\"" + id + "\"";
  if (first != std::string_view::npos && launched[first] != '}') answer += ',';
  answer.append(launched.substr(open + 1));
  return answer;
}

void launch(ServerState& state, const httplib::Request& req, httplib::Response& res) {
  std::optional<nlohmann::json> body = parseJsonObject(req.body);
  if (!body) return setError(res, 400, "malformedJson");
  std::optional<LaunchOptions> options = launchOptionsFrom(*body);
  if (!options) return setError(res, 400, "badLaunch");

  std::optional<std::string> device = requestDevice(req);
  bool newDevice = !device;
  // A fresh device id is made here, but its cookie is only sent once the launch has succeeded.
  if (newDevice) device = randomId();
  std::optional<std::string> id = randomId();
  // randomId can fail, either for the device or for the instance id.
  if (!device || !id) return setError(res, 503, "unavailable");

  // Once a stop has begun, no new slot is reserved.
  if (state.stopping) return setError(res, 503, "unavailable");
  InstanceRegistry::Reservation reservation = state.registry.reserve();
  // Making room may evict an older instance; its session is closed whether or not a slot was won.
  closeSessions({reservation.evicted});
  if (!reservation.slot) return setError(res, 503, "tooManyInstances");

  std::unique_ptr<AppSession> session = state.factory();
  if (!session) return setError(res, 503, "unavailable");
  options->device = *device;
  std::string launched = session->launch(*options);
  // The session is not in the registry yet, so it must be closed here or nothing would close it.
  if (launched.empty()) {
    session->close();
    return setError(res, 503, "launchFailed");
  }
  // Registering only after a successful launch keeps failed launches out of the registry.
  state.registry.add(std::move(*reservation.slot), std::make_shared<Instance>(*id, *device, std::move(session)));

  if (newDevice) res.set_header("Set-Cookie", deviceCookie(*device));
  setJson(res, 200, withInstance(*id, launched));
}

void deliverEvent(ServerState& state, const httplib::Request& req, httplib::Response& res) {
  std::optional<InstanceRegistry::Use> use = instanceOfRequest(state, req, false);
  if (!use) return setError(res, 404, "unknownInstance");
  std::optional<nlohmann::json> event = parseJsonObject(req.body);
  if (!event) return setError(res, 400, "malformedJson");
  if (!isWellFormedEvent(*event)) return setError(res, 400, "badEvent");

  // The raw body text is forwarded; the parsed object is only used for the checks above.
  EventAnswer answer = use->session().deliver(req.body, state.options.eventTimeout);
  // A refusal keeps the session's own {error} body when it wrote one, and otherwise gets the
  // generic error for the status.
  auto refuse = [&](int status, std::string_view reason) {
    if (answer.body.empty()) return setError(res, status, reason);
    setJson(res, status, std::move(answer.body));
  };
  switch (answer.status) {
    case EventAnswer::Status::ok:
      return setJson(res, 200, std::move(answer.body));
    case EventAnswer::Status::unknownWidget:
      return refuse(404, "unknownWidget");
    case EventAnswer::Status::badEvent:
      return refuse(400, "badEvent");
    case EventAnswer::Status::timeout:
      return refuse(503, "timeout");
    case EventAnswer::Status::gone:
      // The session has ended, so the instance is removed and closed, and the page is told it is
      // unknown.
      closeSessions({state.registry.remove(use->instance().id)});
      return setError(res, 404, "unknownInstance");
  }
  assert(false && "every answer status is handled above");
}

void takeSnapshot(ServerState& state, const httplib::Request& req, httplib::Response& res) {
  std::optional<InstanceRegistry::Use> use = instanceOfRequest(state, req, false);
  if (!use) return setError(res, 404, "unknownInstance");
  // The body is not used, but it still has to be a JSON object.
  if (!parseJsonObject(req.body)) return setError(res, 400, "malformedJson");
  std::string snapshot = use->session().snapshot(state.options.eventTimeout);
  // An empty snapshot is the session's way of signalling that the timeout ran out.
  if (snapshot.empty()) return setError(res, 503, "timeout");
  setJson(res, 200, std::move(snapshot));
}

// lastV is the highest batch version written so far; lastWrite is when the last frame went out and
// decides keepalives.
struct OpenStream {
  InstanceRegistry::Use use;
  std::uint64_t lastV;
  std::chrono::steady_clock::time_point lastWrite;
};

// One turn of a stream: waits at most streamPoll for batches and writes
// them, or a keepalive when the stream has been quiet. Returning without
// calling sink.done() asks for another turn; false drops the connection.
bool pumpStream(OpenStream& stream, const ServerState& state, httplib::DataSink& sink) {
  auto finish = [&] {
    sink.done();
    return true;
  };
  // Checked again after the wait, because batchesAfter can block for up to streamPoll, and a stop
  // or a newer stream can arrive meanwhile.
  if (state.stopping || stream.use.superseded()) return finish();
  bool tooOld = false;
  std::vector<std::string> batches = stream.use.session().batchesAfter(stream.lastV, state.options.streamPoll, tooOld);
  if (state.stopping || stream.use.superseded()) return finish();
  // The stream ends after the resync frame; the page then asks for a snapshot.
  if (tooOld) {
    sink.write(resyncFrame.data(), resyncFrame.size());
    return finish();
  }
  auto now = std::chrono::steady_clock::now();
  for (const std::string& batch : batches) {
    std::optional<std::uint64_t> v = batchVersion(batch);
    assert(v && "the app encodes every batch with its version");
    // Versions at or below lastV are skipped, so a batch is never written twice.
    if (!v || *v <= stream.lastV) continue;
    std::string frame = batchFrame(*v, batch);
    // A failed write means the client is gone; returning false drops the connection.
    if (!sink.write(frame.data(), frame.size())) return false;
    stream.lastV = *v;
    stream.lastWrite = now;
  }
  // Example: with a keepalive of 15 s and 16 s since the last frame, a keepalive is written and
  // the clock restarts.
  if (now - stream.lastWrite >= state.options.streamKeepalive) {
    if (!sink.write(keepaliveFrame.data(), keepaliveFrame.size())) return false;
    stream.lastWrite = now;
  }
  return true;
}

void streamBatches(ServerState& state, const httplib::Request& req, httplib::Response& res) {
  std::optional<InstanceRegistry::Use> use = instanceOfRequest(state, req, true);
  if (!use) return setError(res, 404, "unknownInstance");
  std::optional<std::uint64_t> after = parseVersion(req.get_param_value("after"));
  if (!after) return setError(res, 400, "badRequest");
  // A browser reconnecting on its own repeats the original URL but says in
  // Last-Event-ID which batch it saw last.
  if (std::optional<std::uint64_t> seen = parseVersion(req.get_header_value("Last-Event-ID")); seen && *seen > *after) {
    // Example: after=5 with Last-Event-ID 9 resumes after 9; a Last-Event-ID of 3 is ignored.
    after = seen;
  }

  // Held in a shared_ptr so that every copy of the provider callable shares one position across
  // turns.
  auto stream = std::make_shared<OpenStream>(OpenStream{std::move(*use), *after, std::chrono::steady_clock::now()});
  res.set_header("Cache-Control", "no-store");
  // Proxies that buffer answers would hold batches back.
  res.set_header("X-Accel-Buffering", "no");
  // The stream's Use ends with the provider, when httplib is done with the
  // response; that is the moment the instance's grace period starts.
  res.set_chunked_content_provider("text/event-stream", [stream, &state](std::size_t, httplib::DataSink& sink) {
    return pumpStream(*stream, state, sink);
  });
}

}  // namespace

httplib::Server::HandlerResponse refuseUnreadableBody(const httplib::Request& req, httplib::Response& res,
                                                      std::size_t maxBodyBytes) {
  // Only API paths are checked; every other path goes on to routing untouched.
  if (!req.path.starts_with("/api/")) return httplib::Server::HandlerResponse::Unhandled;
  std::optional<Refusal> refusal = refuseBodyLength(req.get_header_value("Content-Length"),
                                                    req.get_header_value("Transfer-Encoding"), maxBodyBytes);
  if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
  setError(res, refusal->status, refusal->reason);
  // The body stays unread, so the connection cannot carry another request.
  res.set_header("Connection", "close");
  return httplib::Server::HandlerResponse::Handled;
}

void addApiRoutes(httplib::Server& http, ServerState& state) {
  using Handler = void (*)(ServerState&, const httplib::Request&, httplib::Response&);
  // Other refusals wait until httplib has read the (bounded) body: answering
  // with the body unread and closing would make the kernel reset the
  // connection, which can destroy the answer before the browser reads it.
  auto mutation = [&state](Handler handler) {
    // Wraps a POST handler so that the mutation header check runs first; it runs after httplib has
    // read the body.
    return [&state, handler](const httplib::Request& req, httplib::Response& res) {
      MutationHeaders headers{
          .contentType = req.get_header_value("Content-Type"),
          .origin = req.get_header_value("Origin"),
          .host = req.get_header_value("Host"),
          .fetchSite = req.get_header_value("Sec-Fetch-Site"),
      };
      if (std::optional<Refusal> refusal = refuseMutation(headers)) {
        return setError(res, refusal->status, refusal->reason);
      }
      handler(state, req, res);
    };
  };
  http.Post("/api/launch", mutation(launch));
  http.Post(R"(/api/i/([^/]+)/events)", mutation(deliverEvent));
  http.Post(R"(/api/i/([^/]+)/snapshot)", mutation(takeSnapshot));
  // The GET stream skips the mutation check and only needs the device that owns the instance.
  http.Get(R"(/api/i/([^/]+)/stream)", [&state](const httplib::Request& req, httplib::Response& res) {
    streamBatches(state, req, res);
  });
}

}  // namespace acm
