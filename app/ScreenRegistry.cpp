/*
 * Keeps one process-wide map from controller class name to factory and builds screens through it:
 * instantiate asks Layouts which class a scene names, looks that class up under the mutex and
 * calls its factory. Adding a class name a second time replaces the earlier factory.
 */
#include "app/ScreenRegistry.hpp"

#include <map>
#include <mutex>

namespace acm {
namespace {

std::mutex registryMutex;
// The map is a function-local static, so it is constructed on the first call.
std::map<std::string, ScreenRegistry::Factory>& factories() {
  static std::map<std::string, ScreenRegistry::Factory> registry;
  return registry;
}

}  // namespace

void ScreenRegistry::add(const std::string& controllerClass, Factory factory) {
  std::lock_guard lock(registryMutex);
  factories()[controllerClass] = std::move(factory);
}

std::shared_ptr<ViewController> ScreenRegistry::instantiate(AppContext& app, const std::string& layout,
                                                            const std::string& identifier) {
  const std::string controllerClass = Layouts::sceneClass(layout, identifier);
  Factory factory;
  {
    std::lock_guard lock(registryMutex);
    auto found = factories().find(controllerClass);
    if (found == factories().end()) throw LayoutError("no screen class " + controllerClass + " for " + identifier);
    // The factory is copied out so that it runs after the lock is released. A factory that
    // registers or instantiates a screen itself would otherwise block on this non-recursive mutex.
    factory = found->second;
  }
  return factory(app, layout, identifier);
}

}  // namespace acm
