/*
 * Parses the embedded per-language string tables into key-to-text maps and hands out one cached
 * Localizer per language. forLanguage falls back to English for a code without a table. It parses
 * each table on first request under a mutex and keeps it for the life of the process, while text
 * returns the key itself when the table lacks it.
 */
#include "core/Localizer.hpp"

#include <cassert>
#include <cctype>
#include <memory>
#include <mutex>

namespace acm {

// Maps a language code to the raw table text that parseTable reads.
const std::map<std::string, std::string>& embeddedStringTables();

namespace {

// Reads a quoted string starting at the opening quote; returns false when the
// quote is never closed.
bool readQuoted(std::string_view source, size_t& pos, std::string& out) {
  assert(source[pos] == '"');
  out.clear();
  for (++pos; pos < source.size(); ++pos) {
    char c = source[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    // A backslash takes the next character literally, except that n means a newline; this covers
    // \" and \\. A lone backslash at the very end is kept as it is.
    if (c == '\\' && pos + 1 < source.size()) {
      char next = source[++pos];
      out += next == 'n' ? '\n' : next;
    } else {
      out += c;
    }
  }
  return false;
}

void skipSpaceAndComments(std::string_view source, size_t& pos) {
  while (pos < source.size()) {
    if (std::isspace(static_cast<unsigned char>(source[pos]))) {
      ++pos;
    } else if (source.substr(pos, 2) == "/*") {
      size_t end = source.find("*/", pos + 2);
      // A block comment that is never closed swallows the rest of the source.
      pos = end == std::string_view::npos ? source.size() : end + 2;
    } else if (source.substr(pos, 2) == "//") {
      size_t end = source.find('\n', pos);
      pos = end == std::string_view::npos ? source.size() : end + 1;
    } else {
      return;
    }
  }
}

}  // namespace

// Reading stops at the first malformed entry and keeps the entries before it. The semicolon is
// optional, and a repeated key keeps its last text.
std::map<std::string, std::string> Localizer::parseTable(std::string_view source) {
  std::map<std::string, std::string> table;
  size_t pos = 0;
  std::string key, text;
  while (true) {
    skipSpaceAndComments(source, pos);
    if (pos >= source.size() || source[pos] != '"' || !readQuoted(source, pos, key)) break;
    skipSpaceAndComments(source, pos);
    if (pos >= source.size() || source[pos] != '=') break;
    ++pos;
    skipSpaceAndComments(source, pos);
    if (pos >= source.size() || source[pos] != '"' || !readQuoted(source, pos, text)) break;
    skipSpaceAndComments(source, pos);
    if (pos < source.size() && source[pos] == ';') ++pos;
    table[key] = text;
  }
  return table;
}

const Localizer& Localizer::forLanguage(std::string_view languageCode) {
  // Tables are parsed once per language and live for the whole process.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Localizer>, std::less<>> loaded;
  std::lock_guard lock(mutex);

  const auto& tables = embeddedStringTables();
  std::string code(languageCode);
  if (!tables.contains(code)) code = "en";
  auto found = loaded.find(code);
  if (found == loaded.end()) {
    auto table = parseTable(tables.at(code));
    // new is used because make_unique cannot reach the private constructor. The map never erases
    // entries, so the references it returns stay valid.
    found = loaded.emplace(code, std::unique_ptr<Localizer>(new Localizer(code, std::move(table)))).first;
  }
  return *found->second;
}

std::string Localizer::text(const std::string& key, std::string_view) const {
  auto found = texts_.find(key);
  return found == texts_.end() ? key : found->second;
}

}  // namespace acm
