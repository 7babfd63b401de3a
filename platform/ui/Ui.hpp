#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/MainQueue.hpp"

namespace acm {

class View;
class WindowView;

// One flushed batch of changes for the browser.
struct Batch {
  nlohmann::json ops = nlohmann::json::array();
  nlohmann::json calls = nlohmann::json::array();
  bool empty() const { return ops.empty() && calls.empty(); }
};

// The widgets of one app instance: their registry by id, what changed since
// the last flush, and the browser calls waiting for a result.
class Ui {
 public:
  using CallResult = std::function<void(bool ok, const nlohmann::json& value)>;

  explicit Ui(MainQueue& queue) : queue_(queue) {}
  // The tree goes first: widgets leave the registry and the dirty set on
  // their way out.
  ~Ui() { window_.reset(); }
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  MainQueue& queue() const { return queue_; }
  // Widget setters call this: app code runs only on the main queue.
  void assertOnQueue() const;

  // An id not taken yet: the base itself, else the base with "~2", "~3"…
  std::string uniqueId(const std::string& base) const;
  void registerView(View& view);
  void unregisterView(View& view);
  View* find(const std::string& id) const;

  void setWindow(std::shared_ptr<WindowView> window);
  WindowView* window() const { return window_.get(); }

  void markDirty(View& view) { dirty_.insert(&view); }
  void forgetDirty(View& view) { dirty_.erase(&view); }
  // A table asks for its rows op to be written at the next flush.
  void addPendingOp(std::function<void(nlohmann::json& ops)> writer) { pendingOps_.push_back(std::move(writer)); }

  // The whole tree; everything counts as sent afterwards.
  nlohmann::json snapshot();
  // What changed since the last flush or snapshot.
  Batch flush();

  // Asks the browser for an operation; `done` runs on the queue with its
  // result. Calls still waiting when the instance goes are dropped.
  void call(std::string name, std::string id, nlohmann::json args, CallResult done = {});
  // False when no call waits for this request id.
  bool deliverResult(std::int64_t request, bool ok, const nlohmann::json& value);

 private:
  MainQueue& queue_;
  // Keyed by a view of each widget's own id, which lives as long as the
  // widget is registered.
  std::unordered_map<std::string_view, View*> views_;
  std::shared_ptr<WindowView> window_;
  std::set<View*> dirty_;
  std::vector<std::function<void(nlohmann::json&)>> pendingOps_;
  nlohmann::json pendingCalls_ = nlohmann::json::array();
  std::map<std::int64_t, CallResult> waitingCalls_;
  std::int64_t nextRequest_ = 1;
};

}  // namespace acm
