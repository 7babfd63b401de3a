// State-changing requests only as same-origin JSON of a bounded size; every
// other method or path gets a clear 4xx in the API's JSON form.
#include <gtest/gtest.h>

#include "server/RequestChecks.hpp"
#include "tests/server/TestServer.hpp"

namespace acm::servertest {
namespace {

// A well-formed tap event that every case either accepts or refuses only because of the headers,
// content type or size around it.
const std::string tapEvent = R"({"seq":1,"v":1,"id":"CalculateViewController#1/button7","ev":"tap"})";

// An event of exactly `size` bytes.
std::string eventOfSize(std::size_t size) {
  // The base event is 29 bytes and ends in `""}`, so inserting at size() - 2 puts the padding
  // between the pad string's quotes and the JSON stays valid. For example, eventOfSize(1024)
  // inserts 995 'x' characters. Callers must pass at least 29, because `size - event.size()` is
  // unsigned.
  std::string event = R"({"seq":1,"ev":"tap","pad":""})";
  event.insert(event.size() - 2, size - event.size(), 'x');
  return event;
}

// Each case posts to the events path of one launched instance and checks three things: the status,
// the JSON error body, and whether the fake instance received the event.
TEST(MutationGuard, RefusesWhatIsNotSameOriginJsonOfABoundedSize) {
  // The limit is 1024 so that eventOfSize(1024) passes at exactly the limit and eventOfSize(1025)
  // gets 413.
  TestServer server([](ServerOptions& options) { options.maxBodyBytes = 1024; });
  Launched launched = launch(server);
  std::string path = instancePath(launched.instance, "events");
  std::string cookie = deviceCookieHeader(launched.device);
  struct Case {
    std::string name;
    httplib::Headers headers;
    std::string contentType;
    std::string body;
    int status;
    std::string reason;  // empty: accepted
  } cases[] = {
      {"same origin", {{"Origin", server.origin()}}, "application/json", tapEvent, 200, ""},
      {"no Origin, as older browsers send", {}, "application/json", tapEvent, 200, ""},
      {"charset parameter", {}, "application/json; charset=utf-8", tapEvent, 200, ""},
      {"origin through a TLS proxy", {{"Origin", "https://127.0.0.1:" + std::to_string(server.port())}},
       "application/json", tapEvent, 200, ""},
      {"body at the limit", {}, "application/json", eventOfSize(1024), 200, ""},
      {"plain text", {}, "text/plain", tapEvent, 415, "unsupportedMediaType"},
      {"form", {}, "application/x-www-form-urlencoded", tapEvent, 415, "unsupportedMediaType"},
      {"json-like type", {}, "application/jsonp", tapEvent, 415, "unsupportedMediaType"},
      {"no type", {}, "", tapEvent, 415, "unsupportedMediaType"},
      {"foreign origin", {{"Origin", "http://evil.example"}}, "application/json", tapEvent, 403, "foreignOrigin"},
      {"other port", {{"Origin", "http://127.0.0.1:1"}}, "application/json", tapEvent, 403, "foreignOrigin"},
      {"opaque origin", {{"Origin", "null"}}, "application/json", tapEvent, 403, "foreignOrigin"},
      {"cross-site fetch", {{"Sec-Fetch-Site", "cross-site"}}, "application/json", tapEvent, 403, "foreignOrigin"},
      {"body past the limit", {}, "application/json", eventOfSize(1025), 413, "bodyTooLarge"},
      {"absurd length", {{"Content-Length", "99999999999999999999999"}}, "application/json", tapEvent, 413,
       "bodyTooLarge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share instance 0, and accepted events pile up there. Counting deliveries before
    // and after each request keeps every case independent of the ones before it.
    std::size_t deliveredBefore = server.app.instance(0).delivered().size();
    httplib::Headers headers = c.headers;
    // Every case carries the valid device cookie, so the cases differ only in the Origin,
    // Sec-Fetch-Site, Content-Length, content type or body they test.
    headers.emplace("Cookie", cookie);
    httplib::Result result = server.client().Post(path.c_str(), headers, c.body, c.contentType.c_str());
    // An ASSERT inside the loop returns from the whole test, so a transport failure ends all
    // remaining cases and prints httplib's error text.
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
    std::size_t delivered = server.app.instance(0).delivered().size() - deliveredBefore;
    if (c.reason.empty()) {
      // An accepted request must reach the instance exactly once.
      EXPECT_EQ(delivered, 1u);
    } else {
      // A refusal must answer with the API's `{"error":"<reason>"}` form, and the instance must
      // receive nothing.
      EXPECT_EQ(result->body, R"({"error":")" + c.reason + R"("})");
      EXPECT_EQ(delivered, 0u);
    }
  }
}

// The body comes from a content provider with no stated length, so the request carries no
// Content-Length. The server must refuse it with 411 and must never pass it on.
TEST(MutationGuard, NeverReadsABodyOfUnstatedLength) {
  TestServer server;
  Launched launched = launch(server);
  httplib::Result result = server.client().Post(
      instancePath(launched.instance, "events").c_str(), pageHeaders(server, launched.device),
      [](std::size_t offset, httplib::DataSink& sink) {
        // The provider writes the whole event on its first call and ends the body on the next.
        if (offset == 0) sink.write(tapEvent.data(), tapEvent.size());
        else sink.done();
        return true;
      },
      "application/json");
  // The server answers and hangs up without reading the body; whether the
  // client still reads the answer depends on which reaches it first.
  if (result) {
    // The status is checked only when an answer got through. Either way, nothing may be delivered.
    EXPECT_EQ(result->status, 411);
  }
  EXPECT_TRUE(server.app.instance(0).delivered().empty());
}

// Launches take the same origin check. A foreign Origin gets 403, no device cookie is set, and no
// app instance is created.
TEST(MutationGuard, GuardsLaunchesToo) {
  TestServer server;
  httplib::Result result = server.client().Post("/api/launch", {{"Origin", "http://evil.example"}}, "{}",
                                                "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 403);
  EXPECT_FALSE(result->has_header("Set-Cookie"));
  EXPECT_EQ(server.app.count(), 0u);
}

// Each request carries the page's headers, a cookie and a JSON body, so only the method and path
// decide the answer. A 405 must list the allowed methods in Allow; a 404 has no Allow header.
TEST(ServerRoutes, WrongMethodsAre405AndUnknownPaths404) {
  TestServer server;
  Launched launched = launch(server);
  std::string instance = "/api/i/" + launched.instance;
  struct Case {
    std::string method;
    std::string path;
    int status;
    // Empty for 404 rows, since get_header_value returns an empty string when the header is
    // absent.
    std::string allow;
  } cases[] = {
      {"GET", "/api/launch", 405, "POST"},
      {"PUT", "/api/launch", 405, "POST"},
      {"GET", instance + "/events", 405, "POST"},
      {"DELETE", instance + "/snapshot", 405, "POST"},
      {"POST", instance + "/stream", 405, "GET, HEAD"},
      {"POST", "/", 405, "GET, HEAD"},
      {"PATCH", "/assets/app.js", 405, "GET, HEAD"},
      {"GET", "/nowhere", 404, ""},
      {"GET", "/api/i/" + launched.instance, 404, ""},
      {"POST", instance + "/reset", 404, ""},
      {"GET", "/index.html", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    request.headers = pageHeaders(server, launched.device);
    request.headers.emplace("Content-Type", "application/json");
    request.body = "{}";
    httplib::Result result = server.client().send(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("Allow"), c.allow);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    // Both kinds of refusal keep the JSON content type and the error body form.
    EXPECT_EQ(result->body, c.status == 405 ? R"({"error":"methodNotAllowed"})" : R"({"error":"notFound"})");
  }
}

// isJsonMediaType ignores case, surrounding spaces and parameters. It refuses types that merely
// contain "json": structured suffixes, text/json, or json inside a parameter value.
TEST(RequestChecks, JsonMediaTypes) {
  struct Case {
    std::string_view contentType;
    bool json;
  } cases[] = {
      {"application/json", true},
      {"Application/JSON", true},
      {"application/json;charset=utf-8", true},
      {" application/json ; charset=\"utf-8\"", true},
      {"application/json-patch+json", false},
      {"application/ld+json", false},
      {"text/json", false},
      {"multipart/form-data; boundary=application/json", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isJsonMediaType(c.contentType), c.json) << c.contentType;
}

// An origin matches only when its scheme is http or https and its host and port equal Host,
// ignoring case. A missing port does not match an explicit one, a longer host that starts with
// Host does not match, and "null" never matches.
TEST(RequestChecks, SameOriginComparesSchemeHostAndPort) {
  struct Case {
    std::string_view origin;
    std::string_view host;
    bool same;
  } cases[] = {
      {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
      {"http://LOCALHOST:8080", "localhost:8080", true},
      {"https://app.example", "app.example", true},
      {"http://127.0.0.1:8081", "127.0.0.1:8080", false},
      {"http://127.0.0.1", "127.0.0.1:8080", false},
      {"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", false},
      {"ftp://127.0.0.1:8080", "127.0.0.1:8080", false},
      {"null", "127.0.0.1:8080", false},
      {"http://", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSameOrigin(c.origin, c.host), c.same) << c.origin << " vs " << c.host;
}

}  // namespace
}  // namespace acm::servertest
