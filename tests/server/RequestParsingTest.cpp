// Reading what a browser sends: cookies, launch options, accepted encodings,
// versions; and the names and URLs the server gives its files.
#include <gtest/gtest.h>

#include <set>

#include "server/AssetCatalogue.hpp"
#include "server/DeviceCookie.hpp"
#include "server/EventStreamFrames.hpp"
#include "server/Gzip.hpp"
#include "server/LaunchRequest.hpp"
#include "server/PageTemplate.hpp"
#include "server/RandomId.hpp"

namespace acm {
namespace {

// A 32-digit lowercase hex id. These cases show it is the shape deviceFromCookies accepts, since
// uppercase or a non-hex character is refused.
const std::string device = "0123456789abcdef0123456789abcdef";

// A malformed acm_device value is skipped in favour of a later valid one. Spaces around names and
// values, split headers and trailing attributes such as Path are tolerated. A cookie whose name
// only ends in acm_device does not count, and neither does one with no value.
TEST(DeviceCookie, OnlyAnIdThisServerCouldHaveIssuedCounts) {
  struct Case {
    std::vector<std::string> headers;
    std::optional<std::string> device;
  } cases[] = {
      {{"acm_device=" + device}, device},
      {{"a=1; acm_device=" + device + "; b=2"}, device},
      {{"a=1", " acm_device = " + device + " "}, device},
      {{"acm_device=bad; acm_device=" + device}, device},
      {{}, std::nullopt},
      {{""}, std::nullopt},
      {{"acm_device"}, std::nullopt},
      {{"acm_device="}, std::nullopt},
      {{"acm_device=" + device.substr(0, 31) + "g"}, std::nullopt},
      {{"acm_device=0123456789ABCDEF0123456789ABCDEF"}, std::nullopt},
      {{"xacm_device=" + device}, std::nullopt},
      {{"acm_device=" + device + "; Path=/"}, device},
  };
  for (const Case& c : cases) {
    // The first header names the case in failure output; a case with no headers gets a
    // placeholder.
    SCOPED_TRACE(c.headers.empty() ? "(no header)" : c.headers.front());
    EXPECT_EQ(deviceFromCookies(c.headers), c.device);
  }
}

// randomId returns an optional, so a failed draw fails the test. The set of 1000 draws must keep
// all 1000 entries, which means no id repeated.
TEST(RandomId, IdsAreWellFormedAndDoNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::optional<std::string> id = randomId();
    ASSERT_TRUE(id);
    EXPECT_TRUE(isWellFormedId(*id)) << *id;
    seen.insert(*id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

// Absent fields keep the LaunchOptions defaults, and unknown fields are ignored. A present field
// with the wrong type, value or range, or an empty or over-long language, makes the result
// nullopt. A viewport height of 700.6 comes out as 701. "light" leaves dark false, and "phone"
// compares equal to the default idiom.
TEST(LaunchRequest, AbsentFieldsKeepDefaultsAndWrongOnesRefuseTheLaunch) {
  struct Case {
    std::string body;
    std::optional<LaunchOptions> options;
  } cases[] = {
      {"{}", LaunchOptions{}},
      {R"({"language":"de-AT","appearance":"light","idiom":"phone","viewport":{"w":320,"h":568}})",
       LaunchOptions{.language = "de-AT", .viewportWidth = 320, .viewportHeight = 568}},
      {R"({"appearance":"dark","viewport":{"h":700.6},"unknown":[1]})",
       LaunchOptions{.dark = true, .viewportHeight = 701}},
      {R"({"language":""})", std::nullopt},
      {R"({"language":"en\"><script>"})", std::nullopt},
      {R"({"language":"abcdefghijklmnopqrstuvwxyzabcdefghijk"})", std::nullopt},
      {R"({"language":null})", std::nullopt},
      {R"({"appearance":"sepia"})", std::nullopt},
      {R"({"idiom":"watch"})", std::nullopt},
      {R"({"idiom":["pad"]})", std::nullopt},
      {R"({"viewport":[390,844]})", std::nullopt},
      {R"({"viewport":{"w":0}})", std::nullopt},
      {R"({"viewport":{"w":-390}})", std::nullopt},
      {R"({"viewport":{"h":1e300}})", std::nullopt},
      {R"({"viewport":{"w":true}})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::optional<LaunchOptions> options = launchOptionsFrom(nlohmann::json::parse(c.body));
    // Stops the test before the fields below are read from an optional that is empty.
    ASSERT_EQ(options.has_value(), c.options.has_value());
    if (!options) continue;
    // The launch body never sets device, so it must stay empty whatever the body holds.
    EXPECT_EQ(options->device, "");
    EXPECT_EQ(options->language, c.options->language);
    EXPECT_EQ(options->dark, c.options->dark);
    EXPECT_EQ(options->idiom, c.options->idiom);
    EXPECT_EQ(options->viewportWidth, c.options->viewportWidth);
    EXPECT_EQ(options->viewportHeight, c.options->viewportHeight);
  }
}

// gzip and x-gzip count in any case and with any q above zero. q=0 in any spelling, or no gzip
// token at all, refuses; a longer word such as gzipped is not a match.
TEST(AcceptEncoding, GzipUnlessRefused) {
  struct Case {
    std::string_view header;
    bool gzip;
  } cases[] = {
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"br;q=1.0, GZIP;q=0.5", true},
      {"x-gzip", true},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"br, deflate", false},
      {"gzipped", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(acceptsGzip(c.header), c.gzip) << c.header;
}

// The hash goes before the last extension of the file name only. Dots in folder names are ignored,
// and a name with no extension gets the hash appended.
TEST(AssetNames, TheHashGoesBeforeTheExtension) {
  struct Case {
    std::string_view plain;
    std::string hashed;
  } cases[] = {
      {"app.js", "app.1a2b3c4d.js"},
      {"katex/katex.min.css", "katex/katex.min.1a2b3c4d.css"},
      {"katex/fonts/KaTeX_Main-Regular.woff2", "katex/fonts/KaTeX_Main-Regular.1a2b3c4d.woff2"},
      {"LICENSE", "LICENSE.1a2b3c4d"},
      {"v1.2/README", "v1.2/README.1a2b3c4d"},
  };
  for (const Case& c : cases) EXPECT_EQ(hashedAssetName(c.plain, "1a2b3c4d"), c.hashed);
}

// assetUrl prefixes /assets/ and percent-encodes the quote, space, angle brackets and ampersand.
// Slashes, dots, hyphens and underscores stay as written.
TEST(AssetNames, UrlsEscapeWhatCouldBreakOutOfAnAttribute) {
  EXPECT_EQ(assetUrl("katex/fonts/KaTeX_Main-Regular.1a2b3c4d.woff2"),
            "/assets/katex/fonts/KaTeX_Main-Regular.1a2b3c4d.woff2");
  EXPECT_EQ(assetUrl("a\"b <c>&d.js"), "/assets/a%22b%20%3Cc%3E%26d.js");
}

// parseVersion takes digits only, with no sign, spaces or prefix, and refuses empty text.
// 18446744073709551615 is the largest uint64_t; one more overflows and is refused.
TEST(StreamVersions, OnlyPlainDecimalDigits) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> v;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseVersion(c.text), c.v) << c.text;
}

}  // namespace
}  // namespace acm
