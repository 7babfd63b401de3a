#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace acm {

// What the page sends when it starts the app.
struct LaunchOptions {
  std::string device;
  std::string language = "en";  // the browser's preferred language code
  bool dark = false;            // the browser prefers a dark appearance
  std::string idiom = "phone";  // "phone" or "pad"
  int viewportWidth = 390;
  int viewportHeight = 844;
};

// The answer to an event: the encoded batch it produced, or why it was
// refused.
struct EventAnswer {
  enum class Status { ok, unknownWidget, badEvent, timeout, gone };
  Status status = Status::ok;
  std::string body;  // JSON {v, ack, ops, calls} when ok, {error} otherwise
};

// One running app instance as the server sees it: launch, deliver an event,
// take the batches made outside events. Everything else about the app is
// hidden behind this. Implementations are safe to call from HTTP threads;
// they run the app on its own serial queue.
class AppSession {
 public:
  virtual ~AppSession() = default;

  // Runs the launch sequence; returns {v, snapshot} encoded, or the empty
  // text when the app could not start (the page then gets a 503).
  virtual std::string launch(const LaunchOptions& options) = 0;

  // Hands the event (the JSON text of one protocol event, already checked to
  // be an object of the right size) to the app and waits, at most `timeout`,
  // for the batch it produced.
  virtual EventAnswer deliver(const std::string& eventJson, std::chrono::milliseconds timeout) = 0;

  // {v, snapshot} of the whole tree now.
  virtual std::string snapshot(std::chrono::milliseconds timeout) = 0;

  // Encoded batches made outside events with a version above `afterV`,
  // oldest first; waits up to `wait` for one when there is none yet. Only a
  // short ring of recent batches is kept: when `afterV` is older than the
  // ring, the answer is nothing and `tooOld` is set (the page then asks for a
  // snapshot).
  virtual std::vector<std::string> batchesAfter(std::uint64_t afterV, std::chrono::milliseconds wait,
                                                bool& tooOld) = 0;

  // Stops the app (its queue finishes what runs and drops the rest).
  virtual void close() = 0;
};

// Makes a new, not yet launched, app instance.
using AppSessionFactory = std::function<std::unique_ptr<AppSession>()>;

}  // namespace acm
