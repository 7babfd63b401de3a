#pragma once

#include <memory>

#include "platform/ui/ViewController.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

// The one window of an app instance: the page. Its first child is the root
// screen's view; presented screens, the loading overlay and transient
// messages lie above it.
class Window : public WindowView {
 public:
  Window(Ui& ui, std::string id) : WindowView(ui, std::move(id)) {}

  // The window of an instance, or nothing before it was made.
  static Window* of(Ui& ui);

  void setRootViewController(std::shared_ptr<ViewController> controller);
  ViewController* rootViewController() const { return root_.get(); }
  void addOverlay(std::shared_ptr<View> view) { addSubview(std::move(view)); }
  // Made key and visible: the root screen appears.
  void makeKeyAndVisible();
  bool isKeyWindow() const { return key_; }

 private:
  std::shared_ptr<ViewController> root_;
  bool key_ = false;
};

}  // namespace acm
