/*
 * Window::of gives the instance's window as a Window, or null for another kind. Replacing the root
 * removes the old root's view only if it was loaded, and inserts the new one at index 0 so it sits
 * beneath the overlays.
 */
#include "platform/ui/Window.hpp"

#include "platform/ui/Ui.hpp"

namespace acm {

Window* Window::of(Ui& ui) { return dynamic_cast<Window*>(ui.window()); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (root_ && root_->isViewLoaded()) root_->view().removeFromSuperview();
  root_ = std::move(controller);
  if (root_) insertSubview(root_->viewPointer(), 0);
}

void Window::makeKeyAndVisible() {
  key_ = true;
  if (!root_) return;
  root_->beginAppearance(true, false);
  root_->endAppearance(true, false);
}

}  // namespace acm
