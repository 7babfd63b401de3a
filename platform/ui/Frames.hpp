#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

// The navigation kit's frames: a toolbar above a content screen, a drawer
// with a left panel, and a tab frame of pages. Subclasses style them in
// prepare(), which runs once, when the frame's view loads, after the kit's
// own preparation.

class ToolbarController : public ViewController {
 public:
  ToolbarController(Ui& ui, std::string name, std::shared_ptr<ViewController> content);

  ViewController* content() const { return content_.get(); }
  std::shared_ptr<ViewController> contentPointer() const { return content_; }
  // Replaces the content screen; `completion` runs when it shows.
  void transition(std::shared_ptr<ViewController> content, std::function<void()> completion = {});

  void setTitle(std::string title);
  std::string title() const;
  void setTitleColor(std::optional<Color> color);
  void setTitleFont(const Font& font);
  void setToolbarBackground(std::optional<Color> color);
  void setToolbarHeight(double height);
  void setContentInsetTop(double inset);
  void setTitleShrinksToFit(bool shrinks);
  void setLeftViews(std::vector<std::shared_ptr<View>> views);
  void setRightViews(std::vector<std::shared_ptr<View>> views);
  const std::vector<std::shared_ptr<View>>& leftViews() const { return left_; }
  const std::vector<std::shared_ptr<View>>& rightViews() const { return right_; }
  View& toolbar() { view(); return *toolbar_; }

  ViewController* shownChild() const override { return content_.get(); }

 protected:
  std::shared_ptr<View> loadView() override;
  void viewDidLoad() override;
  virtual void prepare() {}

 private:
  void placeBarViews();
  std::shared_ptr<ViewController> content_;
  std::shared_ptr<View> toolbar_, contentHolder_;
  std::vector<std::shared_ptr<View>> left_, right_;
};

class NavigationDrawerController : public ViewController {
 public:
  NavigationDrawerController(Ui& ui, std::string name, std::shared_ptr<ViewController> root,
                             std::shared_ptr<ViewController> leftPanel);

  ViewController* rootViewController() const { return root_.get(); }
  ViewController* leftViewController() const { return left_.get(); }
  bool isOpened() const { return opened_; }
  void openLeftView(double velocity = 0);
  void closeLeftView(double velocity = 0);
  // Replaces the content screen; `completion` runs when it shows.
  void transition(std::shared_ptr<ViewController> root, std::function<void()> completion = {});

  ViewController* shownChild() const override { return root_.get(); }

 protected:
  std::shared_ptr<View> loadView() override;
  void viewDidLoad() override;
  virtual void prepare() {}

 private:
  std::shared_ptr<ViewController> root_, left_;
  std::shared_ptr<View> contentHolder_, panelHolder_, scrim_;
  bool opened_ = false;
};

class TabsController : public ViewController {
 public:
  TabsController(Ui& ui, std::string name, std::vector<std::shared_ptr<ViewController>> pages, size_t selected);

  const std::vector<std::shared_ptr<ViewController>>& pages() const { return pages_; }
  size_t selectedIndex() const { return selected_; }
  // Shows page `index`; the lifecycle calls of both pages run.
  void select(size_t index, bool animated = true);
  // Redraws the strip after a page changed its tab item.
  void refreshTabItems();
  void setIndicatorColor(std::optional<Color> color);
  void setStripBackground(std::optional<Color> color);
  void setStripAtTop(bool top);

  ViewController* shownChild() const override;
  void viewWillAppear(bool animated) override;

 protected:
  std::shared_ptr<View> loadView() override;
  void viewDidLoad() override;
  virtual void prepare() {}

 private:
  void applyTabItems();

  std::vector<std::shared_ptr<ViewController>> pages_;
  std::vector<std::shared_ptr<Button>> tabButtons_;
  std::shared_ptr<View> strip_, pagesHolder_;
  size_t selected_;
};

}  // namespace acm
