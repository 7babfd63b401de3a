/*
 * Runs gate checks before a request's body is read or acted on: the body length, then origin and
 * media type, then the JSON shape of the body and its events. Each refusal pairs an HTTP status
 * with a reason, and an empty result lets the request go on.
 */
#include "server/RequestChecks.hpp"

#include <charconv>
#include <cstdint>

#include "server/HeaderText.hpp"

namespace acm {

bool isJsonMediaType(std::string_view contentType) {
  // Only the part before the first ';' counts, trimmed and compared ignoring case:
  // "Application/JSON; charset=utf-8" passes, while "application/json-patch" does not.
  return equalsIgnoringCase(trimmedHeaderText(contentType.substr(0, contentType.find(';'))), "application/json");
}

bool isSameOrigin(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (origin.size() == scheme.size() + host.size() && equalsIgnoringCase(origin.substr(0, scheme.size()), scheme) &&
        equalsIgnoringCase(origin.substr(scheme.size()), host)) {
      return true;
    }
  }
  return false;
}

std::optional<Refusal> refuseBodyLength(std::string_view contentLength, std::string_view transferEncoding,
                                        std::size_t maxBodyBytes) {
  // Any Transfer-Encoding is refused before the length is looked at, since such a body's size is
  // unknown until it is read.
  if (!transferEncoding.empty()) return Refusal{411, "lengthRequired"};
  std::string_view length = trimmedHeaderText(contentLength);
  if (length.empty()) return std::nullopt;
  std::size_t bytes = 0;
  auto [end, failure] = std::from_chars(length.data(), length.data() + length.size(), bytes);
  // A number too big for size_t is surely over the limit, so it gets 413 rather than 400, while a
  // sign or trailing text such as "12abc" gives 400.
  if (failure == std::errc::result_out_of_range) return Refusal{413, "bodyTooLarge"};
  if (failure != std::errc() || end != length.data() + length.size()) return Refusal{400, "badRequest"};
  if (bytes > maxBodyBytes) return Refusal{413, "bodyTooLarge"};
  return std::nullopt;
}

std::optional<Refusal> refuseMutation(const MutationHeaders& headers) {
  // An absent Origin passes because only a present one is compared, and Sec-Fetch-Site values
  // other than cross-site, such as same-site, also pass.
  if (equalsIgnoringCase(trimmedHeaderText(headers.fetchSite), "cross-site")) return Refusal{403, "foreignOrigin"};
  if (!headers.origin.empty() && !isSameOrigin(trimmedHeaderText(headers.origin), trimmedHeaderText(headers.host))) {
    return Refusal{403, "foreignOrigin"};
  }
  if (!isJsonMediaType(headers.contentType)) return Refusal{415, "unsupportedMediaType"};
  return std::nullopt;
}

std::optional<nlohmann::json> parseJsonObject(std::string_view body) {
  // With exceptions off, bad input comes back marked as discarded instead of throwing.
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

bool isWellFormedEvent(const nlohmann::json& event) {
  auto seq = event.find("seq");
  if (seq == event.end() || !seq->is_number_integer()) return false;
  // An unsigned value always passes, and a signed one passes only when it is not negative.
  if (!seq->is_number_unsigned() && seq->get<std::int64_t>() < 0) return false;
  auto ev = event.find("ev");
  return ev != event.end() && ev->is_string() && !ev->get_ref<const std::string&>().empty();
}

}  // namespace acm
