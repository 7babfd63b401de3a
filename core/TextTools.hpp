#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace acm {

// Replaces every non-overlapping occurrence of `from`, scanning from the left.
// Returns whether anything was replaced.
inline bool replaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  size_t pos = text.find(from);
  if (pos == std::string::npos) return false;
  std::string result;
  result.reserve(text.size());
  size_t last = 0;
  while (pos != std::string::npos) {
    result.append(text, last, pos - last);
    result.append(to);
    last = pos + from.size();
    pos = text.find(from, last);
  }
  result.append(text, last, std::string::npos);
  text = std::move(result);
  return true;
}

inline std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
  replaceAll(text, from, to);
  return text;
}

// Splits at every separator and drops the empty pieces: "/4" gives ["4"].
// The separator may have several bytes, such as "§" in UTF-8.
inline std::vector<std::string> splitDroppingEmpty(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  return pieces;
}

inline std::vector<std::string> splitDroppingEmpty(std::string_view text, char separator) {
  return splitDroppingEmpty(text, std::string_view(&separator, 1));
}

}  // namespace acm
