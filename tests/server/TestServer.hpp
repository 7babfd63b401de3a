/*
 * Test fixtures for the server tests. SiteFiles writes a page template, assets, KaTeX-like fonts
 * and a file that must stay hidden into a temporary directory, and builds ServerOptions pointing
 * at them. TestServer owns those files, a FakeApp and an AppServer started on port 0, and stops
 * the server when it is destroyed. Free helpers build the page's request headers, launch an
 * instance and read the instance id and device cookie from the answer, and read an instance's
 * event stream into parsed frames. Tests typically construct a TestServer, call launch, then use
 * the returned instance and device with post, instancePath or readStream.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/AppServer.hpp"
#include "tests/server/FakeAppSession.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm::servertest {

// A page, the renderer's files and a KaTeX-like folder with fonts, plus a
// file beside them that must never be served.
class SiteFiles {
 public:
  // The page's placeholders name assets under both prefixes. app.js is 200 similar lines so gzip
  // shrinks it clearly, and .draft.js and secret.txt exist only to be refused.
  SiteFiles() {
    write("web/index.html",
          "<!doctype html><link rel=\"stylesheet\" href=\"{{asset:katex/katex.min.css}}\">"
          "<link rel=\"stylesheet\" href=\"{{asset:app.css}}\"><script src=\"{{asset:app.js}}\" defer></script>");
    std::string script;
    // Each line looks like "export function draw0(node) { return node; }".
    for (int i = 0; i < 200; ++i) script += "export function draw" + std::to_string(i) + "(node) { return node; }\n";
    write("web/app.js", script);
    write("web/app.css", "body { margin: 0; }\n");
    write("web/data.json", "{\"a\":1}");
    write("web/icons/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // Binary contents are built with an explicit length so that embedded NUL bytes are kept rather
    // than ending the string.
    write("web/icons/tap.png", std::string("\x89PNG\r\n\x1a\n", 8));
    write("web/videos/intro.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
    write("web/.draft.js", "not for serving");
    write("katex/katex.min.css", "@font-face{src:url(fonts/KaTeX_Main-Regular.woff2) format(\"woff2\")}");
    write("katex/fonts/KaTeX_Main-Regular.woff2", std::string("wOF2\0\1\0\0", 8));
    write("katex/fonts/KaTeX_Main-Regular.woff", std::string("wOFF\0\1\0\0", 8));
    write("katex/fonts/KaTeX_Main-Regular.ttf", std::string("\0\1\0\0\0\x10", 6));
    write("secret.txt", "the secret beside the assets");
  }

  void write(const std::string& relative, const std::string& content) const {
    std::filesystem::path file = root() / relative;
    // Creating parent folders lets callers write nested paths directly, and a later write to the
    // same path replaces the content.
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // write returns.
    std::ofstream(file, std::ios::binary) << content;
  }

  const std::filesystem::path& root() const { return directory_.path(); }

  ServerOptions options() const {
    ServerOptions options;
    // Port 0 leaves the choice of port to the server; TestServer::port reads back the one in use.
    options.port = 0;
    options.pageFile = root() / "web/index.html";
    // The empty prefix serves web/ files at the root of /assets/, and "katex/" serves the katex
    // folder beneath it.
    options.assets = {{"", root() / "web"}, {"katex/", root() / "katex"}};
    return options;
  }

 private:
  testing::TemporaryDirectory directory_;
};

// An AppServer of fake app instances on a free loopback port.
class TestServer {
 public:
  // adjust edits the options before the server is built. A failed start is recorded with EXPECT,
  // not ASSERT, so the test goes on with started false.
  explicit TestServer(const std::function<void(ServerOptions&)>& adjust = nullptr) {
    ServerOptions options = site.options();
    if (adjust) adjust(options);
    server = std::make_unique<AppServer>(options, app.factory());
    std::string error;
    started = server->start(&error);
    EXPECT_TRUE(started) << error;
  }
  // server is always set by the constructor, even if start failed.
  ~TestServer() { server->stop(); }

  int port() const { return server->port(); }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

  // Each call returns a new client on the loopback address.
  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port());
    // A ten-second read limit keeps a hanging answer from blocking the test forever.
    client.set_read_timeout(std::chrono::seconds(10));
    // Paths go out exactly as the tests write them.
    client.set_url_encode(false);
    return client;
  }

  // Declared before server, so both are built before the constructor body uses them and destroyed
  // after it.
  SiteFiles site;
  FakeApp app;
  std::unique_ptr<AppServer> server;
  bool started = false;
};

inline std::string deviceCookieHeader(const std::string& device) { return "acm_device=" + device; }

// What the app's own page sends with every API request.
inline httplib::Headers pageHeaders(const TestServer& server, const std::string& device = "") {
  // The same Origin and Sec-Fetch-Site the server's own page would send, so these requests pass
  // the same-origin check.
  httplib::Headers headers{{"Origin", server.origin()}, {"Sec-Fetch-Site", "same-origin"}};
  if (!device.empty()) headers.emplace("Cookie", deviceCookieHeader(device));
  return headers;
}

inline httplib::Result post(const TestServer& server, const std::string& path, const std::string& body,
                            const std::string& device, const std::string& contentType = "application/json") {
  return server.client().Post(path.c_str(), pageHeaders(server, device), body, contentType.c_str());
}

struct Launched {
  int status = 0;
  std::string instance;
  std::string device;     // the cookie's value the browser would now hold
  std::string setCookie;  // empty when the server set none
  nlohmann::json body;
};

// Without a new Set-Cookie, device stays as passed. A body that is not JSON, or has no instance
// field, leaves instance empty.
inline Launched launch(const TestServer& server, const std::string& device = "", const std::string& body = "{}") {
  Launched launched;
  httplib::Result result = post(server, "/api/launch", body, device);
  if (!result) {
    ADD_FAILURE() << "launch failed: " << httplib::to_string(result.error());
    return launched;
  }
  launched.status = result->status;
  // Parsing without exceptions turns a non-JSON body into a discarded value, which fails the
  // is_object check below instead of throwing.
  launched.body = nlohmann::json::parse(result->body, nullptr, false);
  launched.setCookie = result->get_header_value("Set-Cookie");
  launched.device = device;
  if (launched.setCookie.starts_with("acm_device=")) {
    // 11 is the length of "acm_device=". If there is no ';', find returns npos and substr takes
    // the rest of the header.
    launched.device = launched.setCookie.substr(11, launched.setCookie.find(';') - 11);
  }
  if (launched.body.is_object() && launched.body.contains("instance")) {
    launched.instance = launched.body["instance"].get<std::string>();
  }
  return launched;
}

inline std::string instancePath(const std::string& instance, const std::string& action) {
  return "/api/i/" + instance + "/" + action;
}

// One Server-Sent Events frame; a comment has event ":".
struct SseFrame {
  std::string event;
  std::string id;
  std::string data;
};

// Splits the text at blank lines and drops a trailing frame that has no blank line yet. A line
// starting with ':' marks the frame as a comment, several data lines join with newlines, and other
// fields are ignored.
inline std::vector<SseFrame> sseFrames(const std::string& text) {
  std::vector<SseFrame> frames;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find("\n\n", start);
    if (end == std::string::npos) break;
    SseFrame frame;
    std::string block = text.substr(start, end - start);
    start = end + 2;
    std::size_t lineStart = 0;
    // Using <= also reads the last line, which has no newline after it; lineStart then passes
    // size() and the loop ends.
    while (lineStart <= block.size()) {
      std::size_t lineEnd = block.find('\n', lineStart);
      if (lineEnd == std::string::npos) lineEnd = block.size();
      std::string line = block.substr(lineStart, lineEnd - lineStart);
      lineStart = lineEnd + 1;
      if (line.starts_with(":")) frame.event = ":";
      else if (line.starts_with("event: ")) frame.event = line.substr(7);
      else if (line.starts_with("id: ")) frame.id = line.substr(4);
      else if (line.starts_with("data: ")) frame.data += (frame.data.empty() ? "" : "\n") + line.substr(6);
    }
    frames.push_back(frame);
  }
  return frames;
}

struct StreamRead {
  httplib::Error error = httplib::Error::Unknown;
  int status = 0;
  std::string contentType;
  std::string text;
};

// Reads an instance's stream until `enough` is satisfied with the frames
// so far (the client then hangs up) or the server ends it.
inline StreamRead readStream(const TestServer& server, const std::string& instance, const std::string& device,
                             const std::string& query,
                             const std::function<bool(const std::vector<SseFrame>&)>& enough,
                             httplib::Headers headers = {}) {
  StreamRead read;
  if (!device.empty()) headers.emplace("Cookie", deviceCookieHeader(device));
  httplib::Client client = server.client();
  std::string path = instancePath(instance, "stream") + query;
  httplib::Result result = client.Get(
      path.c_str(), headers,
      [&](const httplib::Response& response) {
        read.status = response.status;
        read.contentType = response.get_header_value("Content-Type");
        return true;
      },
      [&](const char* data, std::size_t length) {
        read.text.append(data, length);
        // Reparses all text received so far on every chunk. Returning false stops the download and
        // closes the connection.
        return !enough(sseFrames(read.text));
      });
  read.error = result.error();
  // Status and content type were already captured when the headers arrived, so they stay set even
  // when result is empty because the read was stopped.
  if (result) read.status = result->status;
  return read;
}

}  // namespace acm::servertest
