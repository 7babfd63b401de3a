#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace acm {

// Server-Sent Events frames of an instance's stream. Each batch carries its
// `v` as the event id, so a browser that reconnects on its own says where it
// stopped in Last-Event-ID.
std::string batchFrame(std::uint64_t v, std::string_view batchJson);

// A comment: keeps proxies from closing a quiet stream and lets the server
// notice a page that is gone.
inline constexpr std::string_view keepaliveFrame = ": keepalive\n\n";

// The batches the page is missing are no longer kept; the page asks for a
// snapshot and opens a new stream after it.
inline constexpr std::string_view resyncFrame = "event: resync\ndata: {}\n\n";

// The top-level "v" of an encoded batch, read without building the batch;
// nothing when the text is not an object with a non-negative integer "v".
std::optional<std::uint64_t> batchVersion(std::string_view batchJson);

// A version as a page writes it in ?after= or Last-Event-ID: decimal digits.
std::optional<std::uint64_t> parseVersion(std::string_view text);

}  // namespace acm
