#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace acm {

// Small pieces of reading HTTP header values, shared by the header checks.

inline std::string_view trimmedHeaderText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Splits `text` at the first `separator`: returns what comes before and
// leaves the rest in `text` (empty after the last piece).
inline std::string_view nextHeaderItem(std::string_view& text, char separator) {
  std::size_t end = text.find(separator);
  std::string_view item = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  return item;
}

}  // namespace acm
