#pragma once

#include <memory>

#include "app/AppFrames.hpp"

namespace acm {

class AppContext;
class Window;

// The application object: starts the services, builds the frame (a drawer
// whose left panel is the side menu, a toolbar frame, and the tab frame of
// the input and solution screens) and shows the window. Each screen is built
// once per application object, so a second object builds a complete second
// set of screens.
class AppDelegate {
 public:
  explicit AppDelegate(AppContext& app) : app_(app) {}

  // The start sequence; answers true.
  bool didFinishLaunching();
  // The page became visible.
  void didBecomeActive();
  void willResignActive() {}

  std::shared_ptr<ViewController> calculateViewController();
  std::shared_ptr<ViewController> leftViewController();
  std::shared_ptr<ViewController> solutionViewController();
  std::shared_ptr<AppPageTabBarController> pageTabBarController();
  std::shared_ptr<AppToolbarController> appToolbarController();
  std::shared_ptr<Window> window() const { return window_; }

 private:
  AppContext& app_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<ViewController> calculateViewController_, leftViewController_, solutionViewController_;
  std::shared_ptr<AppPageTabBarController> pageTabBarController_;
  std::shared_ptr<AppToolbarController> appToolbarController_;
};

}  // namespace acm
