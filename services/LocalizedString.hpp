#pragma once

#include <string>
#include <string_view>

namespace acm {

// Texts that several screens use, looked up once per language and kept.
struct LocalizedStrings {
  std::string expand;
  std::string modifiedInput;
  std::string cancelMath;
  std::string step;
  std::string result;
  std::string insert;
  std::string calculateVerb;
  std::string convert;
  std::string recommendedVideoIfUnclear;
  std::string touchTounlock;
  std::string cancel;
  std::string rate;
  std::string send;
  std::string close;
  std::string thanks;
  std::string acMethod;
};

namespace LocalizedString {
// The shared texts of a language's string table (English when there is none).
const LocalizedStrings& forLanguage(std::string_view languageCode);
}  // namespace LocalizedString

}  // namespace acm
