// Launching app instances with the device cookie, and events and snapshots
// reaching the right instance, over real HTTP on the loopback.
#include <gtest/gtest.h>

#include "server/RandomId.hpp"
#include "tests/server/TestServer.hpp"

namespace acm::servertest {
namespace {

using Json = nlohmann::json;

// The same tap event is also sent as the body of snapshot requests in the unknown-instance cases.
const std::string tapEvent = R"({"seq":1,"v":1,"id":"CalculateViewController#1/button7","ev":"tap"})";

// The fractional viewport width 1024.4 arrives as 1024, and appearance "dark" becomes dark ==
// true.
TEST(ServerLaunch, GivesANewBrowserADeviceCookieAndAnInstance) {
  TestServer server;
  Launched launched = launch(server, "", R"({"language":"de","appearance":"dark","idiom":"pad",
                                            "viewport":{"w":1024.4,"h":768}})");

  ASSERT_EQ(launched.status, 200);
  EXPECT_TRUE(isWellFormedId(launched.device)) << launched.setCookie;
  // Max-Age 63072000 seconds is 730 days, that is 2 × 365 × 86400.
  EXPECT_EQ(launched.setCookie,
            "acm_device=" + launched.device + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=63072000");
  EXPECT_TRUE(isWellFormedId(launched.instance)) << launched.instance;
  EXPECT_NE(launched.instance, launched.device);
  // The body is the app's launch answer with the new instance id added.
  EXPECT_EQ(launched.body, Json::parse(R"({"instance":")" + launched.instance +
                                       R"(","v":1,"snapshot":{"id":"window","k":"window"}})"));

  std::optional<LaunchOptions> options = server.app.instance(0).launchedWith();
  ASSERT_TRUE(options);
  EXPECT_EQ(options->device, launched.device);
  EXPECT_EQ(options->language, "de");
  EXPECT_TRUE(options->dark);
  EXPECT_EQ(options->idiom, "pad");
  EXPECT_EQ(options->viewportWidth, 1024);
  EXPECT_EQ(options->viewportHeight, 768);
}

// failNextLaunch makes the next session's launch return an empty string; the server answers
// launchFailed and closes that session, and failNext_ is reset by exchange, so the following
// launch succeeds.
TEST(ServerLaunch, AnAppThatCannotStartGivesNoInstance) {
  TestServer server;
  server.app.failNextLaunch();
  Launched failed = launch(server, "", "{}");
  EXPECT_EQ(failed.status, 503);
  EXPECT_EQ(failed.body, Json::parse(R"({"error":"launchFailed"})"));
  EXPECT_TRUE(server.app.instance(0).awaitClosed(std::chrono::seconds(2)));
  EXPECT_EQ(launch(server, "", "{}").status, 200) << "a later launch still works";
}

// The cookie is kept when it is valid, whether alone or among other cookies; every other value is
// replaced: an all-'A' value, one character short, one extra, quoted, a path, or the right value
// under another cookie name.
TEST(ServerLaunch, KeepsAValidDeviceCookieAndReplacesAnyOther) {
  TestServer server;
  std::string known = launch(server).device;
  struct Case {
    std::string cookie;
    bool kept;
  } cases[] = {
      {"acm_device=" + known, true},
      {"theme=dark; acm_device=" + known + "; other=1", true},
      {"acm_device=" + std::string(32, 'A'), false},
      {"acm_device=" + known.substr(1), false},
      {"acm_device=" + known + "0", false},
      {"acm_device=\"" + known + "\"", false},
      {"acm_device=../../etc/passwd", false},
      {"acm_devices=" + known, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cookie);
    httplib::Headers headers{{"Origin", server.origin()}, {"Cookie", c.cookie}};
    // The request is built by hand so the Cookie header is sent exactly as given.
    httplib::Result result = server.client().Post("/api/launch", headers, "{}", "application/json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    // Sessions are recorded in creation order, so the last one shows the device the server
    // launched with.
    std::string device = server.app.instance(server.app.count() - 1).launchedWith()->device;
    if (c.kept) {
      EXPECT_FALSE(result->has_header("Set-Cookie"));
      EXPECT_EQ(device, known);
    } else {
      // The first 44 characters are "acm_device=" (11), a 32-character id and the semicolon, so
      // equality also checks the id's length.
      EXPECT_EQ(result->get_header_value("Set-Cookie").substr(0, 44), "acm_device=" + device + ";");
      EXPECT_TRUE(isWellFormedId(device));
      EXPECT_NE(device, known);
    }
  }
}

// An empty body, an array, or a field of the wrong type each gives 400 with no cookie, and no
// session is ever made.
TEST(ServerLaunch, RefusesMistypedOptionsWithoutStartingAnInstance) {
  TestServer server;
  for (std::string body : {"", "[]", "{\"language\":7}", "{\"viewport\":{\"w\":\"wide\"}}", "{\"appearance\":true}"}) {
    SCOPED_TRACE(body);
    Launched launched = launch(server, "", body);
    EXPECT_EQ(launched.status, 400);
    EXPECT_TRUE(launched.setCookie.empty());
  }
  EXPECT_EQ(server.app.count(), 0u);
}

TEST(ServerEvents, ReachOnlyTheSessionOfTheirInstance) {
  TestServer server;
  Launched first = launch(server);
  // Launching with the first device's cookie puts both instances on one device, so only the
  // instance id in the path tells them apart.
  Launched second = launch(server, first.device);
  ASSERT_NE(first.instance, second.instance);
  server.app.instance(1).answerEventsWith({EventAnswer::Status::ok, R"({"v":2,"ack":1,"ops":[],"calls":[]})"});

  httplib::Result result = post(server, instancePath(second.instance, "events"), tapEvent, first.device);

  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, R"({"v":2,"ack":1,"ops":[],"calls":[]})");
  EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(server.app.instance(1).delivered(), std::vector<std::string>{tapEvent});
  EXPECT_TRUE(server.app.instance(0).delivered().empty());
}

// Another device's instance, a missing cookie, a never-issued id and a malformed id all get the
// same 404 body, for events, snapshots and streams alike.
TEST(ServerEvents, AnInstanceOfAnotherDeviceIsIndistinguishableFromAnUnknownOne) {
  TestServer server;
  Launched mine = launch(server);
  Launched theirs = launch(server);
  ASSERT_NE(mine.device, theirs.device);
  struct Case {
    std::string name;
    std::string instance;
    std::string device;
  } cases[] = {
      {"another device's instance", theirs.instance, mine.device},
      {"no cookie", mine.instance, ""},
      {"an id never issued", *randomId(), mine.device},
      {"an id of the wrong shape", "window", mine.device},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* action : {"events", "snapshot"}) {
      httplib::Result result = post(server, instancePath(c.instance, action), tapEvent, c.device);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 404) << action;
      EXPECT_EQ(result->body, R"({"error":"unknownInstance"})") << action;
    }
    StreamRead stream = readStream(server, c.instance, c.device, "?after=1", [](auto&) { return false; });
    EXPECT_EQ(stream.status, 404);
    EXPECT_EQ(stream.text, R"({"error":"unknownInstance"})");
  }
  EXPECT_TRUE(server.app.instance(0).delivered().empty());
  EXPECT_TRUE(server.app.instance(1).delivered().empty());
}

// Unparseable bodies, trailing text, a top-level array, a bare string and an invalid \xff byte are
// malformedJson; a seq that is missing, not a non-negative integer, or boolean, and an ev that is
// missing, not a string, empty or null are badEvent.
TEST(ServerEvents, MalformedOrMistypedEventsNeverReachTheApp) {
  TestServer server;
  Launched launched = launch(server);
  struct Case {
    std::string body;
    std::string reason;
  } cases[] = {
      {"", "malformedJson"},
      {"{\"seq\":1,\"ev\":\"tap\"", "malformedJson"},
      {"{\"seq\":1,\"ev\":\"tap\"} trailing", "malformedJson"},
      {"[{\"seq\":1,\"ev\":\"tap\"}]", "malformedJson"},
      {"\"tap\"", "malformedJson"},
      {"{\"seq\":1,\"ev\":\"t\xff\"}", "malformedJson"},
      {"{\"ev\":\"tap\"}", "badEvent"},
      {"{\"seq\":\"1\",\"ev\":\"tap\"}", "badEvent"},
      {"{\"seq\":1.5,\"ev\":\"tap\"}", "badEvent"},
      {"{\"seq\":-1,\"ev\":\"tap\"}", "badEvent"},
      {"{\"seq\":true,\"ev\":\"tap\"}", "badEvent"},
      {"{\"seq\":1}", "badEvent"},
      {"{\"seq\":1,\"ev\":7}", "badEvent"},
      {"{\"seq\":1,\"ev\":\"\"}", "badEvent"},
      {"{\"seq\":1,\"ev\":null}", "badEvent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    httplib::Result result = post(server, instancePath(launched.instance, "events"), c.body, launched.device);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(result->body, R"({"error":")" + c.reason + R"("})");
  }
  EXPECT_TRUE(server.app.instance(0).delivered().empty());
}

TEST(ServerEvents, TheAppsAnswerBecomesTheStatus) {
  TestServer server;
  Launched launched = launch(server);
  struct Case {
    EventAnswer answer;
    int status;
    std::string body;
  } cases[] = {
      {{EventAnswer::Status::ok, R"({"v":3,"ack":1,"ops":[],"calls":[]})"}, 200, R"({"v":3,"ack":1,"ops":[],"calls":[]})"},
      {{EventAnswer::Status::unknownWidget, R"({"error":"unknownWidget"})"}, 404, R"({"error":"unknownWidget"})"},
      {{EventAnswer::Status::badEvent, R"({"error":"badEvent"})"}, 400, R"({"error":"badEvent"})"},
      {{EventAnswer::Status::timeout, ""}, 503, R"({"error":"timeout"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server.app.instance(0).answerEventsWith(c.answer);
    httplib::Result result = post(server, instancePath(launched.instance, "events"), tapEvent, launched.device);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->body, c.body);
  }
  // Every case reached the app, including those answered with an error, so the delivered count
  // equals the number of cases.
  EXPECT_EQ(server.app.instance(0).delivered().size(), std::size(cases));
}

// The first post reaches the app, gets gone and removes the instance; the second never reaches it,
// hence one delivery, a closed session and no instances.
TEST(ServerEvents, AnInstanceWhoseAppIsGoneIsRemoved) {
  TestServer server;
  Launched launched = launch(server);
  server.app.instance(0).answerEventsWith({EventAnswer::Status::gone, ""});

  for (int attempt = 0; attempt < 2; ++attempt) {
    httplib::Result result = post(server, instancePath(launched.instance, "events"), tapEvent, launched.device);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->body, R"({"error":"unknownInstance"})");
  }
  EXPECT_EQ(server.app.instance(0).delivered().size(), 1u);
  EXPECT_TRUE(server.app.instance(0).closed());
  EXPECT_EQ(server.server->instanceCount(), 0u);
}

TEST(ServerSnapshot, AnswersTheWholeTreeForAJsonObjectBody) {
  TestServer server;
  Launched launched = launch(server);
  std::string path = instancePath(launched.instance, "snapshot");

  httplib::Result result = post(server, path, "{}", launched.device);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, FakeAppSession::snapshotAnswer);

  // A snapshot body that is not a JSON object is refused.
  httplib::Result refused = post(server, path, "[]", launched.device);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

}  // namespace
}  // namespace acm::servertest
