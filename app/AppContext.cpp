/*
 * Builds one app instance's world from the shared environment and the page's traits, and gives
 * each screen class numbered names.
 */
#include "app/AppContext.hpp"

namespace acm {

AppContext::AppContext(MainQueue& queue, const AppEnvironment& environment, DeviceTraits traits)
    : queue_(queue),
      environment_(environment),
      traits_(std::move(traits)),
      ui_(queue),
      userDefaults_(environment.database, traits_.device),
      calcManager_(CalcManager::shared(environment.database, traits_.device)),
      analytics_(environment.eventLog, traits_.device),
      localizer_(&Localizer::forLanguage(traits_.languageCode)),
      colors_([this] { return traits_.dark; }),
      inputManager_(stringOutput_, math_) {
  stringOutput_.localizer = localizer_;
}

std::string AppContext::screenName(const std::string& className) {
  // The count is kept per class name and starts at 1: the first AppToolbarController becomes
  // "AppToolbarController#1" and the next one "#2".
  return className + "#" + std::to_string(++screenCounts_[className]);
}

}  // namespace acm
