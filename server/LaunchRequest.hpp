#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "server/AppSession.hpp"

namespace acm {

// The launch options a page asked for in {language, appearance, idiom,
// viewport: {w, h}}. Absent fields keep their defaults; a field of the wrong
// type or outside its values refuses the whole request. The device is not
// the page's to choose and is left empty.
std::optional<LaunchOptions> launchOptionsFrom(const nlohmann::json& body);

}  // namespace acm
