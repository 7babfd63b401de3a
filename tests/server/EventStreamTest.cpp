// The Server-Sent Events stream of batches made outside events: order,
// resynchronisation, reconnection, and shutting down with streams open.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "server/EventStreamFrames.hpp"
#include "tests/server/TestServer.hpp"

namespace acm::servertest {
namespace {

using namespace std::chrono_literals;

// Every batch differs only in its top-level "v" and carries one set op on widget w, so batch(4)
// gives {"v":4,"ops":[...],"calls":[]} and a frame's expected data can be rebuilt from its id
// alone.
std::string batch(std::uint64_t v) {
  return R"({"v":)" + std::to_string(v) + R"(,"ops":[{"op":"set","id":"w","p":{"alpha":0.5}}],"calls":[]})";
}

// Builds a predicate over a list of frames that turns true once at least `count` of them are
// "batch" frames; keepalive and resync frames never count toward it.
auto batchesAtLeast(std::size_t count) {
  return [count](const std::vector<SseFrame>& frames) {
    // count_if yields a signed difference type, so it is cast before being compared with the
    // unsigned `count`.
    return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(),
                                                  [](const SseFrame& f) { return f.event == "batch"; })) >= count;
  };
}

// Keeps the frames' order, so comparing the result with a vector checks both which ids arrived and
// the order they arrived in.
std::vector<std::string> idsOf(const std::vector<SseFrame>& frames, const std::string& event) {
  std::vector<std::string> ids;
  for (const SseFrame& frame : frames) {
    if (frame.event == event) ids.push_back(frame.id);
  }
  return ids;
}

// Versions 1 to 3 exist before the stream opens, and 4 is made only while the stream waits, so the
// stream must send both stored and freshly made batches.
TEST(EventStream, DeliversNewerBatchesInOrderAsTheyAreMade) {
  TestServer server;
  Launched launched = launch(server);
  FakeAppState& app = server.app.instance(0);
  for (std::uint64_t v : {1, 2, 3}) app.publish(v, batch(v));
  // awaitStreamWaiting turns true once FakeAppSession::batchesAfter has raised streamsWaiting_ and
  // is about to block; if 10s pass first, version 4 is never published and the read below lacks a
  // third batch.
  std::thread later([&] {
    if (app.awaitStreamWaiting(10s)) app.publish(4, batch(4));
  });

  StreamRead read = readStream(server, launched.instance, launched.device, "?after=1", batchesAtLeast(3));
  // The thread is joined before `app` and `server` leave scope; a joinable std::thread that is
  // destroyed calls std::terminate.
  later.join();

  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.contentType, "text/event-stream");
  std::vector<SseFrame> frames = sseFrames(read.text);
  // Version 1 is absent because after=1 asks only for newer batches.
  EXPECT_EQ(idsOf(frames, "batch"), (std::vector<std::string>{"2", "3", "4"}));
  for (const SseFrame& frame : frames) {
    if (frame.event == "batch") {
      // Checks that each frame's data is the batch whose version its id names, so id and payload
      // cannot come from different batches.
      EXPECT_EQ(frame.data, batch(std::stoull(frame.id)));
    }
  }
}

// Batches 2 to 4 exist, yet only 4 comes back, so the Last-Event-ID header value 3 wins over
// after=1.
TEST(EventStream, ABrowserReconnectingOnItsOwnResumesAfterItsLastEventId) {
  TestServer server;
  Launched launched = launch(server);
  for (std::uint64_t v : {2, 3, 4}) server.app.instance(0).publish(v, batch(v));

  StreamRead read = readStream(server, launched.instance, launched.device, "?after=1", batchesAtLeast(1),
                               {{"Last-Event-ID", "3"}});

  EXPECT_EQ(idsOf(sseFrames(read.text), "batch"), std::vector<std::string>{"4"});
}

TEST(EventStream, APageTooFarBehindIsToldToResyncAndTheStreamEnds) {
  TestServer server;
  Launched launched = launch(server);
  // Version 9 is published and then everything through 8 is forgotten, which sets forgotten_ to 8;
  // after=2 is below that, so batchesAfter reports tooOld.
  server.app.instance(0).publish(9, batch(9));
  server.app.instance(0).forgetThrough(8);

  // The predicate is never true, so the read ends only when the server closes the stream; error
  // Success means it closed normally.
  StreamRead read = readStream(server, launched.instance, launched.device, "?after=2", [](auto&) { return false; });

  EXPECT_EQ(read.error, httplib::Error::Success);
  std::vector<SseFrame> frames = sseFrames(read.text);
  // Exactly one frame is sent: no batch 9 follows, even though the fake still holds it.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].event, "resync");
  EXPECT_EQ(frames[0].data, "{}");
}

TEST(EventStream, NeedsTheVersionThePageHas) {
  TestServer server;
  Launched launched = launch(server);
  // No usable after: it is missing, empty, not a number, negative, fractional, or larger than the
  // biggest 64-bit unsigned value.
  for (std::string query : {"", "?after=", "?after=x", "?after=-1", "?after=1.5", "?after=99999999999999999999999"}) {
    SCOPED_TRACE(query);
    StreamRead read = readStream(server, launched.instance, launched.device, query, [](auto&) { return false; });
    EXPECT_EQ(read.status, 400);
  }
}

TEST(EventStream, AQuietStreamSendsKeepaliveComments) {
  // No batch is ever published, so with a 40ms keepalive and a 20ms poll the only frames are
  // keepalives, which sseFrames reports with the event ":".
  TestServer server([](ServerOptions& options) {
    options.streamPoll = 20ms;
    options.streamKeepalive = 40ms;
  });
  Launched launched = launch(server);

  StreamRead read = readStream(server, launched.instance, launched.device, "?after=1", [](const auto& frames) {
    return frames.size() >= 2;
  });

  std::vector<SseFrame> frames = sseFrames(read.text);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].event, ":");
  EXPECT_EQ(frames[1].event, ":");
}

// With a 20ms poll the older stream's wait for batches returns quickly, so the test does not stall
// on it.
TEST(EventStream, ANewerStreamOfTheSamePageEndsTheOlderOne) {
  TestServer server([](ServerOptions& options) { options.streamPoll = 20ms; });
  Launched launched = launch(server);
  FakeAppState& app = server.app.instance(0);

  // The older read runs on its own thread with a never-true predicate, so it ends only when the
  // server ends that stream.
  auto older = std::async(std::launch::async, [&] {
    return readStream(server, launched.instance, launched.device, "?after=1", [](auto&) { return false; });
  });
  // Makes sure the older stream is already waiting before the newer one opens, so the order of the
  // two opens is fixed.
  ASSERT_TRUE(app.awaitStreamWaiting(10s));
  std::thread later([&] {
    // The older stream has ended by the time the newer one gets its batch.
    older.wait();
    app.publish(2, batch(2));
  });
  StreamRead newer = readStream(server, launched.instance, launched.device, "?after=1", batchesAtLeast(1));
  later.join();

  // The older read ended without a transport error, so the server closed it rather than the
  // connection failing.
  EXPECT_EQ(older.get().error, httplib::Error::Success);
  EXPECT_EQ(idsOf(sseFrames(newer.text), "batch"), std::vector<std::string>{"2"});
}

// With a single request thread and four streams held open, the event post must still be answered.
TEST(EventStream, OpenStreamsBeyondTheRequestThreadsLeaveRequestsServed) {
  TestServer server([](ServerOptions& options) { options.threads = 1; });
  constexpr int pages = 4;
  std::vector<Launched> launched;
  for (int i = 0; i < pages; ++i) launched.push_back(launch(server));

  std::vector<std::future<StreamRead>> streams;
  for (int i = 0; i < pages; ++i) {
    streams.push_back(std::async(std::launch::async, [&, i] {
      return readStream(server, launched[i].instance, launched[i].device, "?after=1", batchesAtLeast(1));
    }));
    // Each stream is confirmed waiting before the next starts, so all four are open at once when
    // the event is posted.
    ASSERT_TRUE(server.app.instance(i).awaitStreamWaiting(10s)) << "stream " << i << " never opened";
  }
  httplib::Result event = post(server, instancePath(launched[0].instance, "events"), R"({"seq":1,"ev":"tap"})",
                               launched[0].device);
  ASSERT_TRUE(event);
  // The status comes from FakeAppState's default answer, which is ok.
  EXPECT_EQ(event->status, 200);

  // Each stream waits for one batch; publishing version 2 to every instance lets all four reads
  // end, and stream.get() blocks until each one has.
  for (int i = 0; i < pages; ++i) server.app.instance(i).publish(2, batch(2));
  for (auto& stream : streams) EXPECT_EQ(idsOf(sseFrames(stream.get().text), "batch"), std::vector<std::string>{"2"});
}

TEST(EventStream, StopEndsOpenStreamsInsteadOfWaitingForThem) {
  // true: close() notifies the condition variable and the wait ends at once; false:
  // sleepThroughClose makes the wait ignore closed_, so batchesAfter returns only when its wait
  // time runs out.
  for (bool sessionWakesStreams : {true, false}) {
    SCOPED_TRACE(sessionWakesStreams ? "closing wakes the stream" : "the stream notices at its next poll");
    TestServer server;
    Launched launched = launch(server);
    if (!sessionWakesStreams) server.app.instance(0).sleepThroughClose();
    auto stream = std::async(std::launch::async, [&] {
      return readStream(server, launched.instance, launched.device, "?after=1", [](auto&) { return false; });
    });
    ASSERT_TRUE(server.app.instance(0).awaitStreamWaiting(10s));

    // stop() runs on its own thread so its wait can be bounded below.
    auto stopped = std::async(std::launch::async, [&] { server.server->stop(); });

    // A bound only so that a hang fails the test instead of stalling it.
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready);
    stream.get();
    // The session's close() was called as part of the stop.
    EXPECT_TRUE(server.app.instance(0).closed());
  }
}

// batchFrame writes an id line, "event: batch", one "data: " line per line of the batch and a
// blank line; \n, \r\n and a lone \r each end a line and are dropped from the data.
TEST(EventStreamFrames, EachLineOfABatchIsADataLine) {
  struct Case {
    std::string_view batch;
    std::string frame;
  } cases[] = {
      {R"({"v":3})", "id: 3\nevent: batch\ndata: {\"v\":3}\n\n"},
      {"{\"v\":3,\n\"ops\":[]}", "id: 3\nevent: batch\ndata: {\"v\":3,\ndata: \"ops\":[]}\n\n"},
      {"{\"v\":3,\r\n\"ops\":[]\r}", "id: 3\nevent: batch\ndata: {\"v\":3,\ndata: \"ops\":[]\ndata: }\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(batchFrame(3, c.batch), c.frame) << c.batch;
}

// batchVersion reads only a top-level "v" that is an unsigned 64-bit integer: the maximum
// 18446744073709551615 is accepted, nested "v" keys are ignored, and a missing, negative, string,
// object, top-level-array or truncated value gives nullopt.
TEST(EventStreamFrames, TheVersionIsTheBatchsTopLevelV) {
  struct Case {
    std::string_view batch;
    std::optional<std::uint64_t> v;
  } cases[] = {
      {R"({"v":12,"ops":[],"calls":[]})", 12},
      {R"({"ops":[{"v":3}],"calls":[],"v":18446744073709551615})", 18446744073709551615ull},
      {R"({"ops":[{"v":3}]})", std::nullopt},
      {R"({"v":-1})", std::nullopt},
      {R"({"v":"3"})", std::nullopt},
      {R"({"v":{"v":3}})", std::nullopt},
      {R"([{"v":3}])", std::nullopt},
      {R"({"v":)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(batchVersion(c.batch), c.v) << c.batch;
}

}  // namespace
}  // namespace acm::servertest
