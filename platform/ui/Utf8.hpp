#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace acm {

// Byte offset of the code point `index` in UTF-8 text (the end when the
// text is shorter). Continuation bytes never start a code point.
inline size_t utf8Offset(std::string_view text, size_t index) {
  size_t offset = 0;
  while (offset < text.size() && index > 0) {
    ++offset;
    while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) ++offset;
    --index;
  }
  return offset;
}

inline size_t utf8Length(std::string_view text) {
  size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

}  // namespace acm
