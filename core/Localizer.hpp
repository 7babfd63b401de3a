#pragma once

#include <map>
#include <string>
#include <string_view>

namespace acm {

// Looks texts up by key in the string table of one language. A key without a
// translation shows as itself, so a missing entry is visible but harmless.
class Localizer {
 public:
  // The table for a language code; languages without a table get English.
  static const Localizer& forLanguage(std::string_view languageCode);
  static const Localizer& english() { return forLanguage("en"); }

  // The comment documents the English meaning for translators; the lookup
  // goes by key alone.
  std::string text(const std::string& key, std::string_view comment = {}) const;

  const std::string& languageCode() const { return languageCode_; }

  // Parses a table of entries `"key" = "text";`, each optionally preceded by
  // a /* comment */. Backslash escapes \" \\ \n are understood.
  static std::map<std::string, std::string> parseTable(std::string_view source);

 private:
  Localizer(std::string languageCode, std::map<std::string, std::string> texts)
      : languageCode_(std::move(languageCode)), texts_(std::move(texts)) {}

  std::string languageCode_;
  std::map<std::string, std::string> texts_;
};

}  // namespace acm
