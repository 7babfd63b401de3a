// The page and the static files: hashed names and their caching, media
// types, nothing outside the catalogue, security headers on every answer,
// and the mistakes that keep the server from starting.
#include <gtest/gtest.h>

#include "server/AssetCatalogue.hpp"
#include "tests/server/TestServer.hpp"

namespace acm::servertest {
namespace {

// Finds each `="/assets/` in the page, skips the two characters `="`, and takes the value up to
// the next quote. The next search starts one character later, so every reference is found in page
// order.
std::vector<std::string> assetUrlsOf(const std::string& page) {
  std::vector<std::string> urls;
  for (std::size_t at = page.find("=\"/assets/"); at != std::string::npos; at = page.find("=\"/assets/", at + 1)) {
    urls.push_back(page.substr(at + 2, page.find('"', at + 2) - at - 2));
  }
  return urls;
}

// "/assets/katex/katex.min.0badf00d.css" is "katex/katex.min.css" by a hash
// of eight hex digits.
std::optional<std::string> plainNameOfHashedUrl(const std::string& url) {
  // The last dot marks the extension. The hashed form is `/assets/<name>.<8 hex>.<ext>`, so that
  // dot sits at index 17 or later. The check also keeps `extension - 9` inside the string.
  std::size_t extension = url.rfind('.');
  if (!url.starts_with("/assets/") || extension == std::string::npos || extension < 17) return std::nullopt;
  std::string hash = url.substr(extension - 8, 8);
  // Example: in "/assets/app.1a2b3c4d.css" the extension dot is at 20, the hash is the 8
  // characters from 12, and index 11 is the dot before it.
  if (url[extension - 9] != '.' || hash.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  // The name runs from index 8 up to the dot before the hash, and the extension's dot is kept. For
  // the example, substr(8, 3) is "app" and the result is "app.css".
  return url.substr(8, extension - 9 - 8) + url.substr(extension);
}

// The page is revalidated with no-cache, and its three asset references must appear in template
// order, each under a hashed name. A hashed URL is cached for good, while the plain name serves
// the same bytes under no-cache.
TEST(StaticFiles, ThePageRefersToAssetsByHashedNamesThatAreCachedForGood) {
  TestServer server;
  httplib::Result page = server.client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");

  std::vector<std::string> urls = assetUrlsOf(page->body);
  // Three matches the three `{{asset:...}}` placeholders that SiteFiles writes into index.html.
  ASSERT_EQ(urls.size(), 3u) << page->body;
  std::string expected[] = {"katex/katex.min.css", "app.css", "app.js"};
  for (std::size_t i = 0; i < urls.size(); ++i) {
    SCOPED_TRACE(urls[i]);
    EXPECT_EQ(plainNameOfHashedUrl(urls[i]), expected[i]);

    httplib::Result asset = server.client().Get(urls[i].c_str());
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->status, 200);
    EXPECT_EQ(asset->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    httplib::Result plain = server.client().Get(("/assets/" + expected[i]).c_str());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, asset->body);
    EXPECT_EQ(plain->get_header_value("Cache-Control"), "no-cache");
  }
  // A leftover "{{" would mean a placeholder the server never replaced.
  EXPECT_EQ(page->body.find("{{"), std::string::npos);
}

// Loads the catalogue straight from the site's folders, with no server. The same content must give
// the same name twice; changed content must give a different name of the same length, since the
// hash has a fixed width.
TEST(StaticFiles, AnAssetsHashedNameChangesWithItsContentOnly) {
  SiteFiles site;
  auto hashedNameOfStylesheet = [&] {
    std::string error;
    std::optional<AssetCatalogue> catalogue = AssetCatalogue::load(site.options().assets, error);
    EXPECT_TRUE(catalogue) << error;
    // app.css is present because SiteFiles writes web/app.css under the empty prefix.
    return catalogue ? catalogue->find("app.css")->asset->hashedName : std::string();
  };
  std::string original = hashedNameOfStylesheet();
  EXPECT_EQ(hashedNameOfStylesheet(), original);
  site.write("web/app.css", "body { margin: 1px; }\n");
  std::string changed = hashedNameOfStylesheet();
  EXPECT_NE(changed, original);
  EXPECT_EQ(changed.size(), original.size());
}

// The media type follows the extension, and text types carry charset=utf-8. Plain names are used
// here; the hashed ones serve the same bytes.
TEST(StaticFiles, EachKindOfFileGoesOutWithItsMediaType) {
  TestServer server;
  struct Case {
    std::string path;
    std::string type;
  } cases[] = {
      {"/assets/app.js", "text/javascript; charset=utf-8"},
      {"/assets/app.css", "text/css; charset=utf-8"},
      {"/assets/data.json", "application/json"},
      {"/assets/icons/logo.svg", "image/svg+xml"},
      {"/assets/icons/tap.png", "image/png"},
      {"/assets/videos/intro.mp4", "video/mp4"},
      {"/assets/katex/katex.min.css", "text/css; charset=utf-8"},
      {"/assets/katex/fonts/KaTeX_Main-Regular.woff2", "font/woff2"},
      {"/assets/katex/fonts/KaTeX_Main-Regular.woff", "font/woff"},
      {"/assets/katex/fonts/KaTeX_Main-Regular.ttf", "font/ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    httplib::Result result = server.client().Get(c.path.c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), c.type);
  }
}

// Covers dot segments written plainly or percent-encoded, the secret's absolute path, a hidden
// file, the asset folder's own name, a NUL, a trailing slash and the wrong case. None of them may
// reach a file, and the body must never contain the word from secret.txt.
TEST(StaticFiles, NothingOutsideTheCatalogueIsServed) {
  TestServer server;
  // The absolute path of a real file outside every asset folder, tried as an asset path directly
  // and behind an encoded slash.
  std::string secret = (server.site.root() / "secret.txt").string();
  for (const std::string& path : std::vector<std::string>{"/assets/../secret.txt", "/assets/%2e%2e/secret.txt", "/assets/..%2fsecret.txt",
                           "/assets/%2E%2E%2Fsecret.txt", "/assets/katex/../../secret.txt", "/assets/" + secret,
                           "/assets/%2f" + secret.substr(1), "/assets/.draft.js", "/assets/web/app.js",
                           "/assets/katex/../app.js", "/assets/app.js%00.png", "/assets/app.js/", "/assets/APP.JS"}) {
    SCOPED_TRACE(path);
    httplib::Result result = server.client().Get(path.c_str());
    ASSERT_TRUE(result);
    // Either refusal passes; the test only requires that nothing is served.
    EXPECT_TRUE(result->status == 404 || result->status == 400) << result->status;
    EXPECT_EQ(result->body.find("secret"), std::string::npos);
  }
}

// Sending the first answer's ETag back in If-None-Match must give 304 with an empty body. Any
// other tag gets the full 200.
TEST(StaticFiles, ARevalidationOfAnUnchangedFileIsAnsweredWithoutTheBody) {
  TestServer server;
  httplib::Result first = server.client().Get("/assets/katex/fonts/KaTeX_Main-Regular.woff2");
  ASSERT_TRUE(first);
  std::string etag = first->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());

  httplib::Result again = server.client().Get("/assets/katex/fonts/KaTeX_Main-Regular.woff2", {{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());

  httplib::Result changed = server.client().Get("/assets/katex/fonts/KaTeX_Main-Regular.woff2",
                                                {{"If-None-Match", "W/\"0000000000000000\""}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
}

// Only compressible text goes out gzipped, and only when gzip is accepted with q above zero.
// Fonts, the page under an Accept-Encoding without gzip, and API answers stay as they are.
TEST(StaticFiles, TextGoesOutGzippedOnlyToBrowsersThatAcceptItAndAnswersAreNeverCompressedPerRequest) {
  TestServer server;
  std::ifstream file(server.site.root() / "web/app.js", std::ios::binary);
  std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  struct Case {
    std::string path;
    std::string acceptEncoding;
    std::string contentEncoding;
  } cases[] = {
      {"/assets/app.js", "gzip, deflate, br", "gzip"},
      {"/assets/app.js", "br, gzip;q=0", ""},
      {"/assets/app.js", "identity", ""},
      {"/assets/katex/fonts/KaTeX_Main-Regular.woff2", "gzip, br", ""},
      {"/", "br", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " with " + c.acceptEncoding);
    httplib::Client client = server.client();
    // Keeps the body exactly as sent, so its size shows whether it was compressed.
    client.set_decompress(false);
    httplib::Result result = client.Get(c.path.c_str(), {{"Accept-Encoding", c.acceptEncoding}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Encoding"), c.contentEncoding);
    if (c.path == "/assets/app.js") {
      // Vary is sent even on uncompressed answers, so caches keep separate copies for each
      // Accept-Encoding.
      EXPECT_EQ(result->get_header_value("Vary"), "Accept-Encoding");
      if (c.contentEncoding.empty()) {
        EXPECT_EQ(result->body, script);
      } else {
        // The script is 200 near-identical lines, so gzip must shrink it to well under half.
        EXPECT_LT(result->body.size(), script.size() / 2);
      }
    }
  }
  // An API answer stays uncompressed even when the request accepts gzip.
  Launched launched = launch(server);
  httplib::Result event = server.client().Post(instancePath(launched.instance, "events").c_str(),
                                               {{"Cookie", deviceCookieHeader(launched.device)},
                                                {"Accept-Encoding", "br, gzip"}},
                                               R"({"seq":1,"ev":"tap"})", "application/json");
  ASSERT_TRUE(event);
  EXPECT_FALSE(event->has_header("Content-Encoding"));
}

TEST(StaticFiles, GzipRoundTripsThroughTheDecoderBrowsersUse) {
  TestServer server;
  httplib::Client client = server.client();
  // This client keeps httplib's default decompression, so the body must come back equal to the
  // file on disk.
  httplib::Result result = client.Get("/assets/app.js", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(result);
  ASSERT_EQ(result->get_header_value("Content-Encoding"), "gzip");
  std::ifstream file(server.site.root() / "web/app.js", std::ios::binary);
  EXPECT_EQ(result->body, std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
}

// Covers success, a 404 for an instance and for a file, a 405, a type refused before the body is
// read, and a 413. Every one of these answers must carry the same security headers.
TEST(StaticFiles, EveryAnswerCarriesTheSecurityHeaders) {
  // 100 bytes makes the 200-space body in the last case too large.
  TestServer server([](ServerOptions& options) { options.maxBodyBytes = 100; });
  Launched launched = launch(server);
  struct Case {
    std::string name;
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string contentType;
    std::string body;
  } cases[] = {
      {"page", "GET", "/", {}, "", ""},
      {"asset", "GET", "/assets/app.js", {}, "", ""},
      {"launch", "POST", "/api/launch", {}, "application/json", "{}"},
      {"event", "POST", instancePath(launched.instance, "events"),
       {{"Cookie", deviceCookieHeader(launched.device)}}, "application/json", R"({"seq":1,"ev":"tap"})"},
      {"unknown instance", "POST", instancePath("nobody", "events"), {}, "application/json", "{}"},
      {"unknown asset", "GET", "/assets/nothing.js", {}, "", ""},
      {"unknown path", "GET", "/nothing", {}, "", ""},
      {"wrong method", "PUT", "/", {}, "", ""},
      {"refused before reading", "POST", "/api/launch", {}, "text/plain", "{}"},
      {"too large", "POST", "/api/launch", {}, "application/json", std::string(200, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    request.headers = c.headers;
    if (!c.contentType.empty()) request.headers.emplace("Content-Type", c.contentType);
    request.body = c.body;
    httplib::Result result = server.client().send(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("Content-Security-Policy"),
              "default-src 'self'; script-src 'self'; style-src 'self'; style-src-elem 'self'; "
              "style-src-attr 'unsafe-inline'; img-src 'self' data: blob: https://i.ytimg.com; font-src 'self'; "
              "connect-src 'self'; frame-src https://www.youtube-nocookie.com; object-src 'none'; base-uri 'none'; "
              "form-action 'none'; frame-ancestors 'none'");
    EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(result->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(result->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(result->get_header_value("Permissions-Policy"), "camera=(), microphone=(), geolocation=()");
  }
}

// Each case breaks one thing in a fresh SiteFiles or its options. start must then fail, and its
// error text must name what was wrong.
TEST(ServerStart, FailsWithTheReasonOnMistakesInThePageOrTheAssets) {
  struct Case {
    std::string name;
    std::function<void(SiteFiles&, ServerOptions&)> spoil;
    std::string reason;
  } cases[] = {
      {"unknown placeholder",
       [](SiteFiles& site, ServerOptions&) { site.write("web/index.html", "<script src=\"{{asset:gone.js}}\">"); },
       "gone.js"},
      {"unterminated placeholder",
       [](SiteFiles& site, ServerOptions&) { site.write("web/index.html", "<script src=\"{{asset:app.js\">"); },
       "unterminated"},
      {"missing page", [](SiteFiles&, ServerOptions& options) { options.pageFile += ".missing"; }, "index.html"},
      {"missing asset folder",
       [](SiteFiles& site, ServerOptions& options) { options.assets.push_back({"more/", site.root() / "more"}); },
       "more"},
      {"two files answering to one name",
       [](SiteFiles& site, ServerOptions& options) {
         // A second folder under the empty prefix also holds katex/katex.min.css, which clashes
         // with the katex/ folder's file of the same served name.
         site.write("more/katex/katex.min.css", "");
         options.assets.push_back({"", site.root() / "more"});
       },
       "katex/katex.min.css"},
      {"prefix leaving the assets",
       [](SiteFiles& site, ServerOptions& options) { options.assets.push_back({"../", site.root() / "katex"}); },
       "prefix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SiteFiles site;
    ServerOptions options = site.options();
    c.spoil(site, options);
    FakeApp app;
    // AppServer is built directly rather than through TestServer, whose constructor expects start
    // to succeed.
    AppServer server(options, app.factory());
    std::string error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(ServerStart, ASecondServerCannotTakeAPortInUse) {
  TestServer first;
  SiteFiles site;
  ServerOptions options = site.options();
  // Reuses the first server's bound port instead of port 0. The error must name that port.
  options.port = first.port();
  FakeApp app;
  AppServer second(options, app.factory());
  std::string error;
  EXPECT_FALSE(second.start(&error));
  EXPECT_NE(error.find(std::to_string(first.port())), std::string::npos) << error;
}

}  // namespace
}  // namespace acm::servertest
