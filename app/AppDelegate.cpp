#include "app/AppDelegate.hpp"

#include <chrono>

#include "app/AppContext.hpp"
#include "app/ScreenRegistry.hpp"
#include "history/Calculation.hpp"
#include "platform/ui/Window.hpp"

namespace acm {

std::shared_ptr<ViewController> AppDelegate::calculateViewController() {
  if (!calculateViewController_) {
    calculateViewController_ = ScreenRegistry::instantiate(app_, "Main", "CalculateViewController");
  }
  return calculateViewController_;
}

std::shared_ptr<ViewController> AppDelegate::leftViewController() {
  if (!leftViewController_) leftViewController_ = ScreenRegistry::instantiate(app_, "Main", "LeftViewController");
  return leftViewController_;
}

std::shared_ptr<ViewController> AppDelegate::solutionViewController() {
  if (!solutionViewController_) {
    solutionViewController_ = ScreenRegistry::instantiate(app_, "SolutionViewController", "SolutionViewController");
  }
  return solutionViewController_;
}

std::shared_ptr<AppPageTabBarController> AppDelegate::pageTabBarController() {
  if (!pageTabBarController_) {
    pageTabBarController_ = std::make_shared<AppPageTabBarController>(
        app_, std::vector{calculateViewController(), solutionViewController()}, 0);
  }
  return pageTabBarController_;
}

std::shared_ptr<AppToolbarController> AppDelegate::appToolbarController() {
  if (!appToolbarController_) appToolbarController_ = std::make_shared<AppToolbarController>(app_, pageTabBarController());
  return appToolbarController_;
}

bool AppDelegate::didFinishLaunching() {
  auto& defaults = app_.userDefaults();
  if (!defaults.object("firstAppStartAt")) defaults.set("firstAppStartAt", PropertyList(std::chrono::system_clock::now()));

  // The analytics service is configured by its environment (the event log
  // of the data directory) and the crash reporter by the server at process
  // start; the remote configuration comes with its own manager.

  auto& history = app_.calcManager();
  history.migrateHistoryIfNeeded();
  history.addCalculation(Calculation::exampleCalculation(), false);

  auto menuFrame = std::make_shared<MenuToolbarController>(app_, leftViewController());
  auto drawer = std::make_shared<AppNavigationDrawerController>(app_, appToolbarController(), menuFrame);

  window_ = makeView<Window>(app_.ui(), "window");
  window_->setSize(app_.traits().width, app_.traits().height);
  window_->setDark(app_.isDark());
  app_.ui().setWindow(window_);
  window_->setRootViewController(drawer);
  window_->makeKeyAndVisible();

  // The introduction pager and the privacy notice of the first start come
  // with their screens.
  return true;
}

void AppDelegate::didBecomeActive() {
  // The remote configuration is fetched here once it has its manager.
}

}  // namespace acm
