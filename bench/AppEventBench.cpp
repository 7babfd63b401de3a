// The app's side of a page event: dispatch on the main queue, flush, encode.
// The network round trip is measured by the load script against a server.
#include <benchmark/benchmark.h>

#include "app/AppCore.hpp"
#include "platform/ManualQueue.hpp"
#include "platform/ui/Widgets.hpp"
#include "screens/Screens.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace {

// Holds one launched app on a ManualQueue, so all work runs on the calling thread when run drains
// the queue. The directory is declared first, so it is destroyed last, after the core, environment
// and queue that use it.
struct LaunchedApp {
  acm::testing::TemporaryDirectory directory;
  acm::ManualQueue queue;
  acm::AppEnvironment environment;
  std::unique_ptr<acm::AppCore> core;

  LaunchedApp() {
    // The screens must be registered before launch, so that scenes can be turned into controllers.
    acm::registerScreens();
    environment.dataDirectory = directory.path();
    environment.database = acm::DefaultsDatabase::open(directory.path());
    environment.eventLog = acm::EventLog::open(directory.path());
    core = std::make_unique<acm::AppCore>(queue, environment);
    run([&] { core->launch({.device = "bench"}); });
  }
  ~LaunchedApp() {
    // The core is destroyed on the queue, like all its other work.
    run([&] { core.reset(); });
  }
  template <typename F>
  void run(F&& work) {
    queue.post(std::forward<F>(work));
    queue.runPending();
  }
  std::string event(const nlohmann::json& body) {
    std::string encoded;
    run([&] {
      core->dispatch(body);
      acm::Batch batch = core->flush();
      // The encoded reply is version, ack, ops and calls. Its size is what the patch_bytes counter
      // reports.
      encoded = nlohmann::json{{"v", 1}, {"ack", 1}, {"ops", batch.ops}, {"calls", batch.calls}}.dump();
    });
    return encoded;
  }
  // Walks the snapshot tree depth first and keeps the id of the last node whose a11y text matches.
  // The result is empty when no node matches.
  std::string id(const std::string& a11y) {
    std::string found;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
      if (node["p"].value("a11y", "") == a11y) found = node["id"];
      if (node.contains("c")) for (const auto& child : node["c"]) walk(child);
    };
    run([&] { walk(core->snapshot()); });
    return found;
  }
};

// A keypad tap into field a: the everyday event.
void keypadTap(benchmark::State& state) {
  LaunchedApp app;
  const std::string field = app.id("aTextField"), key = app.id("key7"), del = app.id("keyDelete");
  // Field a is focused, with the caret at 0, once before the timed loop.
  app.event({{"ev", "focus"}, {"id", field}});
  app.event({{"ev", "select"}, {"id", field}, {"sel", {0, 0}}});
  size_t bytes = 0;
  // Each iteration types 7 and then deletes it, so every iteration starts from the same text. Only
  // the bytes of the 7 tap are reported.
  for (auto _ : state) {
    bytes = app.event({{"ev", "tap"}, {"id", key}}).size();
    app.event({{"ev", "tap"}, {"id", del}});
  }
  state.counters["patch_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(keypadTap)->Unit(benchmark::kMicrosecond);

// Calculate for x² + 5x + 6: solve, history entry, solution page, rows.
void calculate(benchmark::State& state) {
  LaunchedApp app;
  for (const auto& [name, text] : {std::pair{"aTextField", "1"}, {"bTextField", "5"}, {"cTextField", "6"}}) {
    const std::string field = app.id(name);
    app.event({{"ev", "focus"}, {"id", field}});
    app.event({{"ev", "edit"}, {"id", field}, {"start", 0}, {"end", 0}, {"text", text}});
  }
  const std::string calculateKey = app.id("keyCalculate");
  size_t bytes = 0;
  // Calculate is tapped again and again with the same a, b and c.
  for (auto _ : state) bytes = app.event({{"ev", "tap"}, {"id", calculateKey}}).size();
  state.counters["patch_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(calculate)->Unit(benchmark::kMicrosecond);

// A launch: the start sequence and the first snapshot.
void launch(benchmark::State& state) {
  // Each iteration launches a whole app and also destroys it, so teardown is part of the measured
  // time.
  for (auto _ : state) {
    LaunchedApp app;
    benchmark::DoNotOptimize(app.core.get());
  }
}
BENCHMARK(launch)->Unit(benchmark::kMillisecond);

}  // namespace
