#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/AssetCatalogue.hpp"

namespace acm {

// The page with every {{asset:NAME}} replaced by the URL of NAME's hashed
// name, so a new build of the renderer reaches browsers at once while the
// files themselves stay cached. An unknown or unterminated placeholder is a
// mistake in the build and fails with the reason in `error`.
std::optional<std::string> renderPage(std::string_view pageTemplate, const AssetCatalogue& assets,
                                      std::string& error);

// `/assets/<name>` with every byte outside the URL-safe set percent-encoded,
// which also keeps it safe inside an HTML attribute.
std::string assetUrl(std::string_view name);

}  // namespace acm
