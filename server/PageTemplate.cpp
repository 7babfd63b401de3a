/*
 * Fills a page template's {{asset:name}} placeholders with /assets/ URLs of the catalogue's hashed
 * names, percent-encoding any byte outside a small set of URL characters.
 */
#include "server/PageTemplate.hpp"

namespace acm {
namespace {
constexpr std::string_view opening = "{{asset:";
constexpr std::string_view closing = "}}";

bool isUrlSafe(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}
}  // namespace

std::string assetUrl(std::string_view name) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string url = "/assets/";
  for (unsigned char c : name) {
    if (isUrlSafe(c)) {
      url += static_cast<char>(c);
    } else {
      // Every other byte becomes '%' and two uppercase hex digits, high nibble first: a space
      // (0x20) becomes %20.
      url += '%';
      url += digits[c >> 4];
      url += digits[c & 0xf];
    }
  }
  return url;
}

std::optional<std::string> renderPage(std::string_view pageTemplate, const AssetCatalogue& assets,
                                      std::string& error) {
  std::string page;
  page.reserve(pageTemplate.size());
  while (true) {
    std::size_t start = pageTemplate.find(opening);
    if (start == std::string_view::npos) break;
    // The closing braces are searched for only after the opening, so a "}}" earlier in the
    // template stays plain text.
    std::size_t end = pageTemplate.find(closing, start + opening.size());
    if (end == std::string_view::npos) {
      error = "the page has an unterminated asset placeholder";
      return std::nullopt;
    }
    std::string_view name = pageTemplate.substr(start + opening.size(), end - start - opening.size());
    // Plain and hashed names both resolve, but the URL uses the hashed name, which may be cached
    // for good.
    std::optional<AssetCatalogue::Found> found = assets.find(name);
    if (!found) {
      error = "the page refers to the unknown asset \"" + std::string(name) + "\"";
      return std::nullopt;
    }
    page.append(pageTemplate.substr(0, start)).append(assetUrl(found->asset->hashedName));
    pageTemplate.remove_prefix(end + closing.size());
  }
  // The text after the last placeholder, or the whole template if it has none, is copied
  // unchanged.
  page.append(pageTemplate);
  return page;
}

}  // namespace acm
