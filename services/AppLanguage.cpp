/*
 * Maps the process locale to a content language. processLanguageCode takes the first non-empty of
 * LC_ALL, LC_MESSAGES and LANG, and appLanguage keeps that code only when it is in the published
 * list, falling back to English otherwise.
 */
#include "services/AppLanguage.hpp"

#include <array>
#include <cstdlib>

namespace acm {

std::string appLanguage(std::string_view localeLanguageCode) {
  static constexpr std::array<std::string_view, 11> published = {"de", "zh", "ja", "en", "es", "ko",
                                                                 "pt", "ru", "fr", "id", "hi"};
  for (auto code : published) {
    if (code == localeLanguageCode) return std::string(code);
  }
  return "en";
}

std::string processLanguageCode() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string_view locale(value);
    // "de_DE.UTF-8", "pt_BR", "fr@euro": the language is the leading letters.
    size_t end = locale.find_first_of("_.@-");
    std::string code(locale.substr(0, end));
    // C and POSIX name no language, so they yield an empty code, which appLanguage turns into
    // "en".
    if (code == "C" || code == "POSIX") return {};
    return code;
  }
  return {};
}

}  // namespace acm
