#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace acm {

// The gzip encoding of `data` at the highest compression level; static files
// are compressed once, at start, so the level costs nothing per request.
std::optional<std::string> gzip(std::string_view data);

// Whether an Accept-Encoding header admits gzip (and does not give it q=0).
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace acm
