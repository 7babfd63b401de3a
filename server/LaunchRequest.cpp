/*
 * Turns a launch request's JSON body into LaunchOptions, checking each optional field and refusing
 * the whole body at the first bad one; helpers check language tags and viewport lengths.
 */
#include "server/LaunchRequest.hpp"

#include <cmath>
#include <string>

namespace acm {
namespace {

// Language tags are short runs of letters, digits and hyphens ("en",
// "de-AT", "zh-Hant-TW"); anything else is not a language.
bool isLanguageTag(const std::string& text) {
  // Tags of 1 to 35 characters made of ASCII letters, digits, '-' or '_' pass: "de-AT" passes, "de
  // AT" fails.
  if (text.empty() || text.size() > 35) return false;
  for (char c : text) {
    bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '-' && c != '_') return false;
  }
  return true;
}

// Browsers report fractional CSS pixels on zoomed pages.
std::optional<int> viewportLength(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  double length = value.get<double>();
  // NaN, infinity and lengths outside 1..100000 are refused, and the rest round to the nearest
  // integer: 390.6 becomes 391, and 0.4 is refused.
  if (!std::isfinite(length) || length < 1 || length > 100000) return std::nullopt;
  return static_cast<int>(std::lround(length));
}

}  // namespace

std::optional<LaunchOptions> launchOptionsFrom(const nlohmann::json& body) {
  LaunchOptions options;
  if (!body.is_object()) return std::nullopt;
  if (auto language = body.find("language"); language != body.end()) {
    if (!language->is_string() || !isLanguageTag(language->get_ref<const std::string&>())) return std::nullopt;
    options.language = language->get<std::string>();
  }
  if (auto appearance = body.find("appearance"); appearance != body.end()) {
    // A JSON value that is not a string never equals "dark" or "light", so a number here also
    // refuses the request.
    if (*appearance != "dark" && *appearance != "light") return std::nullopt;
    options.dark = *appearance == "dark";
  }
  if (auto idiom = body.find("idiom"); idiom != body.end()) {
    if (*idiom != "phone" && *idiom != "pad") return std::nullopt;
    options.idiom = idiom->get<std::string>();
  }
  if (auto viewport = body.find("viewport"); viewport != body.end()) {
    if (!viewport->is_object()) return std::nullopt;
    // Width and height are each optional: a present one that fails viewportLength refuses the
    // request, and an absent one keeps its default.
    for (auto [key, target] : {std::pair{"w", &options.viewportWidth}, std::pair{"h", &options.viewportHeight}}) {
      auto field = viewport->find(key);
      if (field == viewport->end()) continue;
      std::optional<int> length = viewportLength(*field);
      if (!length) return std::nullopt;
      *target = *length;
    }
  }
  return options;
}

}  // namespace acm
