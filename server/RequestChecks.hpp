#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace acm {

// Why a request is turned away: the HTTP status and the camelCase reason
// the answer's {"error"} carries.
struct Refusal {
  int status;
  std::string_view reason;
};

// A body this server will not read at all: one longer than `maxBodyBytes`,
// or one of unstated length (a page's fetch always states it; a chunked
// body could only be measured by reading it). Checked before the body is
// read.
std::optional<Refusal> refuseBodyLength(std::string_view contentLength, std::string_view transferEncoding,
                                        std::size_t maxBodyBytes);

// The headers that decide whether a state-changing request may act. Absent
// headers are empty.
struct MutationHeaders {
  std::string contentType;
  std::string origin;
  std::string host;
  std::string fetchSite;  // Sec-Fetch-Site
};

// Mutating requests come only from this server's own page, with a JSON body.
// JSON is not a type a form or a plain cross-site request can send, and a
// script on another origin cannot send it without a preflight this server
// never grants; the Origin and Sec-Fetch-Site checks refuse what a browser
// says came from elsewhere.
std::optional<Refusal> refuseMutation(const MutationHeaders& headers);

// "application/json", with any parameters such as "; charset=utf-8".
bool isJsonMediaType(std::string_view contentType);

// Whether the browser's Origin is this server as the request reached it. A
// TLS-terminating proxy in front makes the page's origin https.
bool isSameOrigin(std::string_view origin, std::string_view host);

// The body as a JSON object; nothing when it is not valid JSON or not an
// object.
std::optional<nlohmann::json> parseJsonObject(std::string_view body);

// An event carries its sequence number `seq` (a non-negative integer) and
// its kind `ev` (a non-empty string); everything else is the app's to judge.
bool isWellFormedEvent(const nlohmann::json& event);

}  // namespace acm
