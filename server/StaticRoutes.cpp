/*
 * Serves the page and the catalogue's assets with validators and caching. Each answer carries
 * Cache-Control and ETag, and a matching If-None-Match gets an empty 304. A client that accepts
 * gzip gets the precompressed body when one exists. Hashed asset names are cached for a year as
 * immutable, while the page and unhashed names must revalidate.
 */
#include "server/StaticRoutes.hpp"

#include <string_view>

#include "server/Gzip.hpp"
#include "server/HeaderText.hpp"
#include "server/HttpAnswers.hpp"

namespace acm {
namespace {

constexpr std::string_view foreverCaching = "public, max-age=31536000, immutable";
constexpr std::string_view revalidate = "no-cache";

std::string_view withoutWeakMark(std::string_view tag) { return tag.starts_with("W/") ? tag.substr(2) : tag; }

// If-None-Match compares weakly: the same content in any encoding matches.
bool matchesEtag(std::string_view ifNoneMatch, std::string_view etag) {
  while (!ifNoneMatch.empty()) {
    // Each comma-separated tag is trimmed and compared with any W/ prefix removed on both sides,
    // so W/"x" matches "x", and "*" matches any asset.
    std::string_view candidate = trimmedHeaderText(nextHeaderItem(ifNoneMatch, ','));
    if (candidate == "*" || withoutWeakMark(candidate) == withoutWeakMark(etag)) return true;
  }
  return false;
}

void answerStatic(const httplib::Request& req, httplib::Response& res, const Asset& asset,
                  std::string_view cacheControl) {
  res.set_header("Cache-Control", std::string(cacheControl));
  res.set_header("ETag", asset.etag);
  // Vary is set before the 304 check so that a not-modified answer declares the same variance as
  // the full one.
  if (!asset.gzipped.empty()) res.set_header("Vary", "Accept-Encoding");
  if (matchesEtag(req.get_header_value("If-None-Match"), asset.etag)) {
    res.status = 304;
    return;
  }
  if (!asset.gzipped.empty() && acceptsGzip(req.get_header_value("Accept-Encoding"))) {
    res.set_header("Content-Encoding", "gzip");
    setStaticBody(res, asset.gzipped, asset.contentType);
  } else {
    setStaticBody(res, asset.content, asset.contentType);
  }
}

}  // namespace

void addStaticRoutes(httplib::Server& http, const ServerState& state) {
  http.Get("/", [&state](const httplib::Request& req, httplib::Response& res) {
    answerStatic(req, res, *state.page, revalidate);
  });
  http.Get(R"(/assets/(.+))", [&state](const httplib::Request& req, httplib::Response& res) {
    std::optional<AssetCatalogue::Found> found = state.assets->find(req.matches[1].str());
    if (!found) {
      setError(res, 404, "notFound");
      return;
    }
    answerStatic(req, res, *found->asset, found->hashed ? foreverCaching : revalidate);
  });
}

}  // namespace acm
