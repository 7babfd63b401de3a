/*
 * Builds the fixed list of security headers once, on the first call, and hands every caller a
 * reference to that same static vector.
 */
#include "server/SecurityHeaders.hpp"

namespace acm {

const std::vector<std::pair<std::string, std::string>>& securityHeaders() {
  // In C++, a function-local static is initialised in a thread-safe way, so concurrent first
  // requests still build the list only once.
  static const std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Security-Policy",
       "default-src 'self'; script-src 'self'; style-src 'self'; style-src-elem 'self'; "
       "style-src-attr 'unsafe-inline'; img-src 'self' data: blob: https://i.ytimg.com; font-src 'self'; "
       "connect-src 'self'; frame-src https://www.youtube-nocookie.com; object-src 'none'; base-uri 'none'; "
       "form-action 'none'; frame-ancestors 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Permissions-Policy", "camera=(), microphone=(), geolocation=()"},
  };
  return headers;
}

}  // namespace acm
