#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace acm {

// One browser is one device: an unguessable id kept in an HttpOnly,
// SameSite=Strict cookie, so scripts cannot read it and other sites cannot
// send it.
inline constexpr std::string_view deviceCookieName = "acm_device";

// The device id from the request's Cookie headers; nothing when the cookie
// is absent or its value is not an id this server could have issued.
std::optional<std::string> deviceFromCookies(const std::vector<std::string>& cookieHeaders);

// The Set-Cookie value that gives the browser its device id for two years.
std::string deviceCookie(std::string_view device);

}  // namespace acm
