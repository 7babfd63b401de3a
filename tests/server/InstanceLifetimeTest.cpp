// How long app instances live: while their page is in contact plus a grace
// period, with a cap on their number that the longest-idle instance gives
// way to.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "server/InstanceRegistry.hpp"
#include "tests/server/TestServer.hpp"

namespace acm::servertest {
namespace {

using namespace std::chrono_literals;
using Clock = InstanceRegistry::Clock;

// A registry on a clock the test moves by hand.
class RegistryOnManualClock {
 public:
  // The registry's clock function reads `now`, so moving `now` by hand moves the registry's time;
  // `now` is declared before `registry` and is therefore initialised first.
  explicit RegistryOnManualClock(std::size_t capacity) : registry(capacity, [this] { return now; }) {}

  // Reserves a slot, expecting neither an eviction nor a refusal, then fills it with an instance
  // owning a fresh FakeAppSession.
  std::string add(const std::string& id, const std::string& device = "device") {
    InstanceRegistry::Reservation reservation = registry.reserve();
    EXPECT_FALSE(reservation.evicted);
    EXPECT_TRUE(reservation.slot);
    registry.add(std::move(*reservation.slot),
                 std::make_shared<InstanceRegistry::Instance>(id, device, std::make_unique<FakeAppSession>(
                                                                              std::make_shared<FakeAppState>())));
    return id;
  }

  // Sorted ids make the result comparable whatever order the registry evicted in.
  std::vector<std::string> evictIdle(std::chrono::seconds grace) {
    std::vector<std::string> ids;
    for (const auto& instance : registry.evictIdle(grace)) ids.push_back(instance->id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Starts 1000 hours after the clock's epoch; the tests only ever move it forward.
  Clock::time_point now = Clock::time_point() + 1000h;
  InstanceRegistry registry;
};

// a is added at t and b at t+5s. At t+10s a has been idle exactly 10s and stays; at t+11s it has
// been idle 11s and goes; b goes at t+16s, idle 11s, so eviction needs idleness strictly longer
// than the grace.
TEST(InstanceRegistry, EvictsInstancesWithoutContactForLongerThanTheGrace) {
  RegistryOnManualClock r(10);
  r.add("a");
  r.now += 5s;
  r.add("b");
  r.now += 5s;
  EXPECT_TRUE(r.evictIdle(10s).empty());
  r.now += 1s;
  EXPECT_EQ(r.evictIdle(10s), std::vector<std::string>{"a"});
  r.now += 5s;
  EXPECT_EQ(r.evictIdle(10s), std::vector<std::string>{"b"});
  EXPECT_EQ(r.registry.size(), 0u);
}

// An hour with the stream open evicts nothing; once the Use is destroyed the clock restarts, so
// 10s later the instance stays and 11s later it is evicted.
TEST(InstanceRegistry, AnInstanceInUseStaysAndItsGraceStartsWhenTheUseEnds) {
  RegistryOnManualClock r(10);
  r.add("a");
  {
    std::optional<InstanceRegistry::Use> stream = r.registry.openStream("a", "device");
    ASSERT_TRUE(stream);
    r.now += 1h;
    EXPECT_TRUE(r.evictIdle(10s).empty());
  }
  r.now += 10s;
  EXPECT_TRUE(r.evictIdle(10s).empty());
  r.now += 1s;
  EXPECT_EQ(r.evictIdle(10s), std::vector<std::string>{"a"});
}

// Contacts are a at t, b at t+1s and c at t+2s, then a again at t+3s, so b is now the oldest and
// is evicted for the new slot.
TEST(InstanceRegistry, AFullRegistryGivesWayToTheInstanceWithTheOldestContact) {
  RegistryOnManualClock r(3);
  r.add("a");
  r.now += 1s;
  r.add("b");
  r.now += 1s;
  r.add("c");
  r.now += 1s;
  r.registry.use("a", "device");  // a's contact is now the newest

  InstanceRegistry::Reservation reservation = r.registry.reserve();

  ASSERT_TRUE(reservation.slot);
  ASSERT_TRUE(reservation.evicted);
  EXPECT_EQ(reservation.evicted->id, "b");
  EXPECT_TRUE(reservation.evicted->removed);
  // A removed instance can no longer be used.
  EXPECT_FALSE(r.registry.use("b", "device"));
}

// Of the two slots, one is an instance held by a Use and one is an unfilled reservation; neither
// can be evicted, so the third reservation gets no slot and evicts nothing.
TEST(InstanceRegistry, AFullRegistryOfInstancesInUseOrBeingLaunchedRefuses) {
  RegistryOnManualClock r(2);
  r.add("a");
  std::optional<InstanceRegistry::Use> inUse = r.registry.use("a", "device");
  std::optional<InstanceRegistry::Slot> launching = r.registry.reserve().slot;
  ASSERT_TRUE(launching);

  InstanceRegistry::Reservation refused = r.registry.reserve();
  EXPECT_FALSE(refused.slot);
  EXPECT_FALSE(refused.evicted);

  launching.reset();  // that launch failed and gave its slot back
  EXPECT_TRUE(r.registry.reserve().slot);
}

// Lookups fail for another device, for an empty device and for an unknown id alike.
TEST(InstanceRegistry, AnInstanceIsOnlyFoundForItsOwnDevice) {
  RegistryOnManualClock r(2);
  r.add("a", "mine");
  EXPECT_TRUE(r.registry.use("a", "mine"));
  EXPECT_FALSE(r.registry.use("a", "theirs"));
  EXPECT_FALSE(r.registry.openStream("a", ""));
  EXPECT_FALSE(r.registry.use("b", "mine"));
}

// A newer stream supersedes only the older stream, not a plain use; removing the instance
// supersedes every Use still held on it.
TEST(InstanceRegistry, AStreamIsSupersededByANewerStreamOrByRemoval) {
  RegistryOnManualClock r(2);
  r.add("a");
  std::optional<InstanceRegistry::Use> older = r.registry.openStream("a", "device");
  std::optional<InstanceRegistry::Use> request = r.registry.use("a", "device");
  std::optional<InstanceRegistry::Use> newer = r.registry.openStream("a", "device");
  EXPECT_TRUE(older->superseded());
  EXPECT_FALSE(newer->superseded());
  EXPECT_FALSE(request->superseded());

  r.registry.remove("a");
  EXPECT_TRUE(newer->superseded());
  EXPECT_TRUE(request->superseded());
}

// A 300ms grace checked every 20ms lets idle instances close within a fraction of a second.
ServerOptions& shortLived(ServerOptions& options) {
  options.grace = 300ms;
  options.janitorInterval = 20ms;
  return options;
}

// After launch nothing touches the instance, so the janitor closes it; afterwards it answers 404
// and none remain.
TEST(InstanceLifetime, AnIdleInstanceIsClosedAfterTheGracePeriod) {
  TestServer server([](ServerOptions& options) { shortLived(options); });
  Launched launched = launch(server);

  ASSERT_TRUE(server.app.instance(0).awaitClosed(10s));

  httplib::Result result = post(server, instancePath(launched.instance, "snapshot"), "{}", launched.device);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 404);
  EXPECT_EQ(server.server->instanceCount(), 0u);
}

TEST(InstanceLifetime, AnOpenStreamKeepsTheInstanceAndClosingItStartsTheGracePeriod) {
  TestServer server([](ServerOptions& options) {
    shortLived(options);
    options.streamPoll = 20ms;
    options.streamKeepalive = 50ms;
  });
  Launched launched = launch(server);
  FakeAppState& app = server.app.instance(0);

  // Twelve keepalives span twice the grace period.
  bool closedWhileOpen = true;
  readStream(server, launched.instance, launched.device, "?after=1", [&](const auto& frames) {
    if (frames.size() < 12) return false;
    closedWhileOpen = app.closed();
    return true;
  });

  EXPECT_FALSE(closedWhileOpen);
  // The server notices the page has gone at its next write; only then does
  // the grace period start.
  EXPECT_FALSE(app.closed());
  // Closing still happens, within the bound, once the grace has run after the stream ended.
  EXPECT_TRUE(app.awaitClosed(10s));
}

// The snapshot post gives the first instance newer contact than the second, so the third launch
// evicts the second (instance 1) and the count stays at the cap of 2.
TEST(InstanceLifetime, AtTheCapTheInstanceWithTheOldestContactGivesWay) {
  TestServer server([](ServerOptions& options) { options.maxInstances = 2; });
  Launched first = launch(server);
  Launched second = launch(server);
  post(server, instancePath(first.instance, "snapshot"), "{}", first.device);

  Launched third = launch(server);

  EXPECT_EQ(third.status, 200);
  EXPECT_FALSE(server.app.instance(0).closed());
  EXPECT_TRUE(server.app.instance(1).closed());
  EXPECT_EQ(server.server->instanceCount(), 2u);
}

// The only slot belongs to an instance held by an open stream, so a new launch is refused with 503
// and no second session is made.
TEST(InstanceLifetime, AtTheCapWithEveryPageConnectedALaunchIsRefused) {
  TestServer server([](ServerOptions& options) {
    options.maxInstances = 1;
    options.streamPoll = 20ms;
  });
  Launched connected = launch(server);
  auto stream = std::async(std::launch::async, [&] {
    return readStream(server, connected.instance, connected.device, "?after=1", [](auto&) { return false; });
  });
  ASSERT_TRUE(server.app.instance(0).awaitStreamWaiting(10s));

  Launched refused = launch(server);

  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, nlohmann::json::parse(R"({"error":"tooManyInstances"})"));
  EXPECT_EQ(server.app.count(), 1u);
  EXPECT_FALSE(server.app.instance(0).closed());
  // The std::async future is destroyed before `server` and blocks until the read ends; the read's
  // predicate is never true, so it ends only once the server closes the stream.
  server.server->stop();
}

}  // namespace
}  // namespace acm::servertest
