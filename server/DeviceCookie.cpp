#include "server/DeviceCookie.hpp"

#include <cassert>

#include "server/HeaderText.hpp"
#include "server/RandomId.hpp"

namespace acm {

std::optional<std::string> deviceFromCookies(const std::vector<std::string>& cookieHeaders) {
  for (std::string_view header : cookieHeaders) {
    while (!header.empty()) {
      std::string_view pair = nextHeaderItem(header, ';');
      std::size_t equals = pair.find('=');
      if (equals == std::string_view::npos) continue;
      if (trimmedHeaderText(pair.substr(0, equals)) != deviceCookieName) continue;
      std::string_view value = trimmedHeaderText(pair.substr(equals + 1));
      // A stale or forged value is treated as no cookie, so the launch
      // replaces it with a fresh id.
      if (isWellFormedId(value)) return std::string(value);
    }
  }
  return std::nullopt;
}

std::string deviceCookie(std::string_view device) {
  assert(isWellFormedId(device));
  constexpr int twoYears = 2 * 365 * 24 * 60 * 60;
  return std::string(deviceCookieName) + "=" + std::string(device) +
         "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(twoYears);
}

}  // namespace acm
