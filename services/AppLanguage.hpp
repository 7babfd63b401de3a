#pragma once

#include <string>
#include <string_view>

namespace acm {

// The language remotely configured content is chosen in: the locale's
// language code when it is one of the eleven the family publishes content
// in, otherwise English.
std::string appLanguage(std::string_view localeLanguageCode);

// The language code of the process's locale (LC_ALL, LC_MESSAGES, LANG, in
// that order of precedence): "de" for de_DE.UTF-8, "" for the C locale.
std::string processLanguageCode();

}  // namespace acm
