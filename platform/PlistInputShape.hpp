#pragma once

#include <cstdint>
#include <cstddef>
#include <string_view>

namespace acm {

// Measurements of property-list input taken before libplist reads it: its
// readers and its tree release recurse, and its binary reader copies shared
// objects once per reference, so input is refused unless its nesting and its
// expanded size are bounded.
bool binaryInputIsBounded(std::string_view bytes);
bool xmlInputIsBounded(std::string_view text);

// The big-endian unsigned number of `width` bytes, as binary property lists
// write their offsets, counts and dates.
std::uint64_t readBigEndian(const unsigned char* bytes, std::size_t width);

}  // namespace acm
