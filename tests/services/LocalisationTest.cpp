/*
 * Checks how coefficient-independent UI text is localised. Localizer parses strings-file text into
 * key-to-text tables and falls back to the key itself and to English. appLanguage and
 * processLanguageCode turn codes and locale variables into language codes. LocalizedString bundles
 * translated fields for each language. The environment test sets LC_ALL, LC_MESSAGES and LANG and
 * then unsets them, so it changes process state for any test that runs after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/AppKey.hpp"
#include "core/Localizer.hpp"
#include "services/AppLanguage.hpp"
#include "services/LocalizedString.hpp"

namespace acm {

// Gives the raw source text of each embedded table, keyed by language code, so the test can parse
// the tables itself and compare them.
const std::map<std::string, std::string>& embeddedStringTables();

namespace {

TEST(Localizer, ParsesEntriesCommentsAndEscapes) {
  // The input holds block and line comments, escaped quotes and backslashes, an entry without its
  // semicolon, and a last entry whose closing quote never comes.
  auto table = Localizer::parseTable(R"(
    /* A comment */
    "plain" = "Plain";
    // another comment
    "quoted \"key\"" = "Line one\nLine \\two";
    "no semicolon" = "still read"
    "unterminated" = "lost)");
  EXPECT_EQ(table.at("plain"), "Plain");
  EXPECT_EQ(table.at("quoted \"key\""), "Line one\nLine \\two");
  EXPECT_EQ(table.at("no semicolon"), "still read");
  EXPECT_FALSE(table.contains("unterminated"));
}

TEST(Localizer, FallsBackToTheKeyAndToEnglish) {
  EXPECT_EQ(Localizer::english().text("Step"), "Step");
  EXPECT_EQ(Localizer::english().text("no such key", "comment"), "no such key");
  EXPECT_EQ(Localizer::forLanguage("de").text("Step"), "Schritt");
  // "it" is not shipped, so the English localizer is returned.
  EXPECT_EQ(Localizer::forLanguage("it").languageCode(), "en");
  // Repeated lookups return the same object, so each table is parsed at most once.
  EXPECT_EQ(&Localizer::forLanguage("de"), &Localizer::forLanguage("de")) << "parsed once";
}

// Every text the app shows must exist in every language it ships.
TEST(Localizer, EveryTableHasEveryEnglishKey) {
  const auto english = Localizer::parseTable(embeddedStringTables().at("en"));
  for (const auto& [language, source] : embeddedStringTables()) {
    const auto table = Localizer::parseTable(source);
    size_t entryLines = 0;
    // Counts lines that begin with a quote, one per entry; a table smaller than this count means
    // parsing ended before the last entry.
    for (size_t pos = source.find("\n\""); pos != std::string::npos; pos = source.find("\n\"", pos + 1)) ++entryLines;
    EXPECT_EQ(table.size(), entryLines) << language << ": the parser stopped early";
    for (const auto& [key, text] : english) EXPECT_TRUE(table.contains(key)) << language << " lacks " << key;
    for (const auto& [key, text] : table) EXPECT_TRUE(english.contains(key)) << language << " has extra " << key;
  }
}

TEST(AppLanguage, PublishedLanguagesOrEnglish) {
  const std::pair<const char*, const char*> cases[] = {
      {"pt", "pt"}, {"de", "de"}, {"hi", "hi"}, {"it", "en"}, {"", "en"}, {"DE", "en"}, {"en", "en"}};
  // Only the exact lowercase codes of shipped languages map to themselves; "DE", the empty code
  // and "it" all map to "en".
  for (auto [code, expected] : cases) EXPECT_EQ(appLanguage(code), expected) << code;
}

TEST(AppLanguage, ProcessLanguageFromTheEnvironment) {
  // Each case lists LC_ALL, LC_MESSAGES, LANG and the expected code. LC_ALL "pt_BR.UTF-8" beats
  // LANG "de_DE.UTF-8". An empty LC_ALL falls through to "fr@euro", which yields "fr". LC_ALL "C"
  // yields "" even with LANG set to German.
  const std::tuple<const char*, const char*, const char*, std::string> cases[] = {
      {"", "", "de_DE.UTF-8", "de"},     {"pt_BR.UTF-8", "", "de_DE.UTF-8", "pt"},
      {"", "fr@euro", "en_US", "fr"},    {"C", "", "de_DE", ""},
      {"", "", "", ""},
  };
  for (const auto& [all, messages, lang, expected] : cases) {
    setenv("LC_ALL", all, 1);
    setenv("LC_MESSAGES", messages, 1);
    setenv("LANG", lang, 1);
    EXPECT_EQ(processLanguageCode(), expected) << all << "|" << messages << "|" << lang;
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

TEST(LocalizedString, ComputedOncePerLanguage) {
  const auto& german = LocalizedString::forLanguage("de");
  EXPECT_EQ(german.step, "Schritt");
  EXPECT_EQ(german.cancelMath, "Kürzen");
  EXPECT_EQ(&LocalizedString::forLanguage("de"), &german);
  // An unknown code gets the English fields.
  EXPECT_EQ(LocalizedString::forLanguage("xx").acMethod, "AC Method");
  EXPECT_EQ(appKeyText(kThisApp), "AC");
}

}  // namespace
}  // namespace acm
