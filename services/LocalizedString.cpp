/*
 * Caches one LocalizedStrings per language table the Localizer resolves to. Each entry is built on
 * its first request and kept for the life of the process behind a mutex. Callers may keep the
 * returned reference, since entries are never removed and each one lives in its own heap object.
 */
#include "services/LocalizedString.hpp"

#include <map>
#include <memory>
#include <mutex>

#include "core/Localizer.hpp"

namespace acm::LocalizedString {

const LocalizedStrings& forLanguage(std::string_view languageCode) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<LocalizedStrings>, std::less<>> computed;
  std::lock_guard lock(mutex);
  const Localizer& localizer = Localizer::forLanguage(languageCode);
  // The key is the Localizer's own code, not the argument, so requests that resolve to the same
  // table share one entry.
  auto found = computed.find(localizer.languageCode());
  if (found != computed.end()) return *found->second;

  // Each field is looked up by its key, with the second argument passed along as the comment.
  auto text = [&](const char* key, const char* comment) { return localizer.text(key, comment); };
  auto strings = std::make_unique<LocalizedStrings>(LocalizedStrings{
      .expand = text("Expand", "Expand"),
      .modifiedInput = text("Modified Input", "Modified Input"),
      .cancelMath = text("Cancel (math)", "Cancel (math)"),
      .step = text("Step", "The input title in solution view"),
      .result = text("Result", "The final result in solution view"),
      .insert = text("Insert", "Insert"),
      .calculateVerb = text("Calculate Verb", "Calculate"),
      .convert = text("Convert", "to convert the formula"),
      .recommendedVideoIfUnclear = text("recommendedVideoIfUnclear", "Recommended video if unclear"),
      .touchTounlock = text("touchTounlock", "Touch to unlock"),
      .cancel = text("Cancel", "Cancel"),
      .rate = text("Rate", "Rate"),
      .send = text("Send", "Send"),
      .close = text("Close", "Close"),
      .thanks = text("Thanks", "Thanks"),
      .acMethod = text("AC Method", "AC Method"),
  });
  return *computed.emplace(localizer.languageCode(), std::move(strings)).first->second;
}

}  // namespace acm::LocalizedString
