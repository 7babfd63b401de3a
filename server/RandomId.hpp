#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace acm {

// 128 bits from the kernel's CSPRNG as 32 lowercase hex digits: device and
// instance ids, which must not be guessable. Nothing when the kernel gives
// no randomness.
std::optional<std::string> randomId();

// Whether `text` has the shape randomId() produces.
bool isWellFormedId(std::string_view text);

}  // namespace acm
