#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Layout.hpp"

namespace acm {

class AppContext;

// Builds screens from layout scenes by identifier, as a storyboard does:
// the scene names its controller class, and the class must have been
// registered (screens/ registers every screen of the app at start).
class ScreenRegistry {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>(AppContext&, const std::string& layout,
                                                                const std::string& identifier)>;

  static void add(const std::string& controllerClass, Factory factory);
  // The screen of scene `identifier` in `layout`; a LayoutError when the
  // scene or its class is unknown: a packaging error.
  static std::shared_ptr<ViewController> instantiate(AppContext& app, const std::string& layout,
                                                     const std::string& identifier);

  // Registers a LayoutViewController subclass constructed as
  // T(AppContext&, layout, identifier).
  template <typename T>
  static void add(const std::string& controllerClass) {
    add(controllerClass, [](AppContext& app, const std::string& layout, const std::string& identifier) {
      return std::make_shared<T>(app, layout, identifier);
    });
  }
};

}  // namespace acm
