/*
 * Declares the app's frames on top of the platform's toolbar, drawer and tab frames. They are a
 * shared toolbar style, the main toolbar with the menu button, the side menu's frame, the drawer
 * and the frame for the pages. Each subclass names itself through AppContext::screenName, and the
 * styling happens in the prepare overrides.
 */
#pragma once

#include <memory>

#include "platform/ui/Frames.hpp"

namespace acm {

class AppContext;

// The common toolbar style.
class BasicToolbarController : public ToolbarController {
 public:
  BasicToolbarController(AppContext& app, std::string name, std::shared_ptr<ViewController> content);
  AppContext& app() const { return app_; }

 protected:
  void prepare() override;

 private:
  AppContext& app_;
};

// The main toolbar frame: the menu button on the left.
class AppToolbarController : public BasicToolbarController {
 public:
  AppToolbarController(AppContext& app, std::shared_ptr<ViewController> content);
  // The button is created in prepare, so it stays null until prepare has run.
  std::shared_ptr<Button> menuButton;
  void handleMenuButton();

 protected:
  void prepare() override;
};

// The frame of the side menu.
class MenuToolbarController : public BasicToolbarController {
 public:
  MenuToolbarController(AppContext& app, std::shared_ptr<ViewController> content);

 protected:
  void prepare() override;
};

class AppNavigationDrawerController : public NavigationDrawerController {
 public:
  AppNavigationDrawerController(AppContext& app, std::shared_ptr<ViewController> root,
                                std::shared_ptr<ViewController> leftPanel);
};

class AppPageTabBarController : public TabsController {
 public:
  AppPageTabBarController(AppContext& app, std::vector<std::shared_ptr<ViewController>> pages, size_t selected);

 protected:
  void prepare() override;

 private:
  AppContext& app_;
};

}  // namespace acm
