#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

class Ui;

// What a tab frame's strip shows for a page.
struct TabItem {
  std::string title;
  Font font{"Avenir-Medium", 14};
  bool enabled = true;
  std::optional<Color> titleColor;
  bool operator==(const TabItem&) const = default;
};

enum class ModalPresentationStyle { formSheet, overFullScreen, overCurrentContext };
enum class ModalTransitionStyle { coverVertical, crossDissolve };

// A screen: it owns a view tree, gets the lifecycle calls, contains child
// screens and presents others modally.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  // `name` prefixes the ids of the screen's views ("CalculateViewController#1").
  ViewController(Ui& ui, std::string name);
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  Ui& ui() const { return ui_; }
  const std::string& name() const { return name_; }

  // The root view, loaded (and viewDidLoad called) on first use.
  View& view();
  std::shared_ptr<View> viewPointer();
  bool isViewLoaded() const { return static_cast<bool>(view_); }
  // Sets a view built elsewhere (from a layout) before it is first used.
  void setLoadedView(std::shared_ptr<View> view) { view_ = std::move(view); }

  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewDidLayoutSubviews() {}

  // Containment.
  ViewController* parent() const { return parent_; }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
  void addChild(std::shared_ptr<ViewController> child);
  void removeFromParent();
  // The nearest ancestor (self included) of a type.
  template <typename T>
  T* ancestor() {
    for (ViewController* at = this; at; at = at->parent_) {
      if (auto* found = dynamic_cast<T*>(at)) return found;
    }
    return nullptr;
  }

  // The page's item in a tab frame's strip.
  const TabItem& pageTabItem() const { return tabItem_; }
  void setPageTabItem(TabItem item);

  // Modal presentation on the window.
  ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::formSheet;
  ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::coverVertical;
  void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
  // Dismisses what this screen presented, or this screen when it was
  // presented itself.
  void dismiss(bool animated, std::function<void()> completion = {});
  ViewController* presentedViewController() const { return presented_.get(); }
  ViewController* presentingViewController() const { return presenting_; }

  // The lifecycle calls for this screen, and then for the child it shows,
  // as a container shows or hides it.
  void beginAppearance(bool appearing, bool animated);
  void endAppearance(bool appearing, bool animated);
  // The child whose appearance follows this screen's: a frame's content.
  virtual ViewController* shownChild() const { return nullptr; }

 protected:
  // Builds the root view when none was set: an empty view by default.
  virtual std::shared_ptr<View> loadView();

 private:
  Ui& ui_;
  std::string name_;
  std::shared_ptr<View> view_;
  bool loaded_ = false;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  std::shared_ptr<View> modalContainer_;
  TabItem tabItem_;
};

// An alert: title, message and actions, presented over the screen.
class AlertController : public ViewController {
 public:
  AlertController(Ui& ui, std::string name, std::string title, std::string message);
  void addAction(AlertAction action);

 protected:
  std::shared_ptr<View> loadView() override;

 private:
  std::string title_, message_;
  std::vector<AlertAction> actions_;
};

}  // namespace acm
