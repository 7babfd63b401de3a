#pragma once

#include <string_view>

namespace acm {

// The Content-Type of a static file, from its extension. Files of unknown
// kinds are served as opaque bytes; with nosniff the browser will neither
// run nor render them.
std::string_view mediaTypeFor(std::string_view fileName);

}  // namespace acm
