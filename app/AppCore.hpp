#pragma once

#include <memory>
#include <nlohmann/json.hpp>

#include "app/AppContext.hpp"
#include "app/AppDelegate.hpp"
#include "platform/ui/Ui.hpp"

namespace acm {

// The app of one page without its threads: starts it, hands it the page's
// events and collects what changed. Everything here runs on the instance's
// main queue; AppInstance puts it on a pool thread, tests drive it by hand.
class AppCore {
 public:
  enum class Status { ok, unknownWidget, malformed };

  AppCore(MainQueue& queue, const AppEnvironment& environment);
  ~AppCore();

  // Runs the start sequence; returns the whole tree.
  nlohmann::json launch(const DeviceTraits& traits);
  bool isLaunched() const { return static_cast<bool>(delegate_); }

  // Runs one event of the page; its changes are in the next flush.
  Status dispatch(const nlohmann::json& event);
  Batch flush() { return context_->ui().flush(); }
  nlohmann::json snapshot() { return context_->ui().snapshot(); }
  // True while an event runs: its changes belong to its own answer.
  bool isInEvent() const { return inEvent_; }

  AppContext& context() { return *context_; }
  AppDelegate& delegate() { return *delegate_; }

 private:
  Status handleInstanceEvent(const std::string& name, const nlohmann::json& event);

  MainQueue& queue_;
  AppEnvironment environment_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<AppDelegate> delegate_;
  bool inEvent_ = false;
};

}  // namespace acm
