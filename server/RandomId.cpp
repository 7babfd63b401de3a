/*
 * Draws 16 bytes from getrandom and spells them as 32 lowercase hex digits; isWellFormedId accepts
 * exactly that shape, so an id that arrives from elsewhere can be checked before use.
 */
#include "server/RandomId.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace acm {
namespace {
constexpr std::size_t idBytes = 16;
}

std::optional<std::string> randomId() {
  std::array<std::uint8_t, idBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may return fewer bytes than asked for, so the loop resumes where it stopped. An
    // interrupted call is retried, and any other failure yields nothing.
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  id.reserve(idBytes * 2);
  for (std::uint8_t byte : bytes) {
    id += digits[byte >> 4];
    id += digits[byte & 0xf];
  }
  return id;
}

bool isWellFormedId(std::string_view text) {
  if (text.size() != idBytes * 2) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace acm
