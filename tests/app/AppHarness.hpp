#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppCore.hpp"
#include "platform/ManualQueue.hpp"
#include "platform/ui/View.hpp"
#include "screens/Screens.hpp"
#include "tests/app/TreeReplay.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm::testing {

// A headless app instance driven the way a page drives it: events by widget
// id, a manual clock, scripted answers to browser calls. It keeps its own
// copy of the page's tree, built from the launch snapshot and every batch,
// so tests can check that the patches alone reproduce the app's tree.
class AppHarness {
 public:
  explicit AppHarness(DeviceTraits traits = {}, const std::filesystem::path* dataDirectory = nullptr) {
    registerScreens();
    directory_ = dataDirectory ? *dataDirectory : temporary_.path();
    environment_.dataDirectory = directory_;
    environment_.database = DefaultsDatabase::open(directory_);
    environment_.eventLog = EventLog::open(directory_);
    if (traits.device.empty()) traits.device = "device-1";
    traits_ = traits;
    core_ = std::make_unique<AppCore>(queue_, environment_);
    queue_.setAfterTask([this] {
      if (core_ && !core_->isInEvent() && core_->isLaunched()) applyBatch(core_->flush());
    });
    run([&] { page_ = core_->launch(traits_); });
  }

  ~AppHarness() {
    run([&] { core_.reset(); });
  }

  // Runs code on the instance's main queue, as app code must.
  template <typename F>
  void run(F&& work) {
    if (queue_.isCurrent()) {
      work();
      return;
    }
    queue_.post(std::forward<F>(work));
    queue_.runPending();
  }

  // Sends one page event; false when the instance refused it.
  AppCore::Status send(nlohmann::json event) {
    AppCore::Status status = AppCore::Status::ok;
    run([&] {
      status = core_->dispatch(event);
      applyBatch(core_->flush());
    });
    return status;
  }
  AppCore::Status tap(const std::string& id) { return send({{"ev", "tap"}, {"id", id}}); }
  // Focus moves as in a browser: the field that had it is blurred first.
  // The page's copy takes the values the browser itself set.
  AppCore::Status focus(const std::string& id) {
    if (!focused_.empty() && focused_ != id) {
      send({{"ev", "blur"}, {"id", focused_}});
      mirror(focused_, "focused", false);
    }
    focused_ = id;
    mirror(id, "focused", true);
    return send({{"ev", "focus"}, {"id", id}});
  }
  AppCore::Status select(const std::string& id, size_t start, size_t end) {
    mirror(id, "sel", {start, end});
    return send({{"ev", "select"}, {"id", id}, {"sel", {start, end}}});
  }
  // Answers every browser call waiting so far as the page would.
  void answerCalls(bool ok = true) {
    auto calls = std::move(pendingCalls_);
    pendingCalls_.clear();
    for (const auto& call : calls) send({{"ev", "result"}, {"req", call["req"]}, {"ok", ok}, {"value", nlohmann::json::object()}});
  }
  void advance(std::chrono::milliseconds duration) { queue_.advance(duration); }

  // The widget whose accessibility identifier is `suffix`, or whose id ends
  // with it (ids carry screen numbers).
  template <typename T = View>
  T* find(const std::string& suffix) {
    T* found = nullptr;
    run([&] { found = dynamic_cast<T*>(findView(suffix)); });
    return found;
  }
  std::string idOf(const std::string& suffix) {
    View* view = find(suffix);
    EXPECT_TRUE(view) << "no widget " << suffix;
    return view ? view->id() : suffix;
  }

  AppContext& context() { return core_->context(); }
  AppCore& core() { return *core_; }
  const nlohmann::json& page() const { return page_; }
  const std::vector<nlohmann::json>& calls() const { return allCalls_; }
  nlohmann::json snapshotNow() {
    nlohmann::json tree;
    run([&] {
      applyBatch(core_->flush());
      tree = core_->snapshot();
    });
    return tree;
  }
  std::vector<LoggedEvent> loggedEvents() { return environment_.eventLog->recent(1000, traits_.device); }
  const std::filesystem::path& dataDirectory() const { return directory_; }

 private:
  void applyBatch(Batch batch) {
    for (const auto& op : batch.ops) applyOp(page_, op);
    for (auto& call : batch.calls) {
      pendingCalls_.push_back(call);
      allCalls_.push_back(call);
    }
  }
  View* findView(const std::string& suffix) {
    View* best = nullptr;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
      const std::string id = node["id"];
      if (node["p"].value("a11y", "") == suffix && !best) best = core_->context().ui().find(id);
      if (id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0 &&
          (id.size() == suffix.size() || id[id.size() - suffix.size() - 1] == '/')) {
        if (!best) best = core_->context().ui().find(id);
      }
      if (node.contains("c")) for (const auto& child : node["c"]) walk(child);
      if (node.contains("rows")) for (const auto& [i, row] : node["rows"].items()) walk(row);
    };
    walk(page_);
    return best;
  }

  void mirror(const std::string& id, const char* key, nlohmann::json value) {
    if (auto* node = findNode(page_, id)) (*node)["p"][key] = std::move(value);
  }

  std::string focused_;
  TemporaryDirectory temporary_;
  std::filesystem::path directory_;
  AppEnvironment environment_;
  DeviceTraits traits_;
  ManualQueue queue_;
  std::unique_ptr<AppCore> core_;
  nlohmann::json page_;
  std::vector<nlohmann::json> pendingCalls_, allCalls_;
};

}  // namespace acm::testing
