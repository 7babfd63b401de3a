/*
 * Builds three container controllers, a toolbar frame, a sliding drawer and a tab set, each a root
 * view of its own kind holding slot-tagged holders for its children's views. Children are adopted
 * in the constructor, holders are made in loadView, and the children's views go into them in
 * viewDidLoad before prepare runs. Style and state reach the renderer as properties on the root
 * view. Changing children brackets the change with beginAppearance and endAppearance, so outgoing
 * and incoming children get matching pairs.
 */
#include "platform/ui/Frames.hpp"

#include "platform/ui/Ui.hpp"

namespace acm {
namespace {

// A frame view of one of the kit's kinds, with style setters the frames use.
class FrameView : public View {
 public:
  FrameView(Ui& ui, std::string id, std::string_view kind) : View(ui, std::move(id), kind) {}
  void set(std::string_view key, nlohmann::json value) { setProperty(key, std::move(value)); }
};

// Used only on view() of the frames below, whose loadView builds the root as a FrameView, so the
// downcast matches its real type.
FrameView& frame(View& view) { return static_cast<FrameView&>(view); }

// An empty container tagged with the slot it fills in its frame; child views are added to it
// later.
std::shared_ptr<View> holder(Ui& ui, const std::string& id, const char* slot) {
  auto view = makeView<View>(ui, id);
  view->setSlot(slot);
  return view;
}

}  // namespace

// ---- Toolbar ---------------------------------------------------------------------

ToolbarController::ToolbarController(Ui& ui, std::string name, std::shared_ptr<ViewController> content)
    : ViewController(ui, std::move(name)), content_(std::move(content)) {
  if (content_) addChild(content_);
}

std::shared_ptr<View> ToolbarController::loadView() {
  // Ids come from the controller name, so name "main" gives "main/frame" and "main/content".
  auto root = makeView<FrameView>(ui(), name() + "/frame", "toolbar");
  // Kept so the const title() can read the title without loading the view; null until loadView
  // runs.
  toolbar_ = root;
  contentHolder_ = holder(ui(), name() + "/content", "content");
  root->addSubview(contentHolder_);
  return root;
}

void ToolbarController::viewDidLoad() {
  // The content loads once this frame has its view, so that it may already
  // ask the frame for its toolbar.
  if (content_) contentHolder_->addSubview(content_->viewPointer());
  prepare();
}

void ToolbarController::transition(std::shared_ptr<ViewController> content, std::function<void()> completion) {
  // Loads the view first, so contentHolder_ exists before the new content goes in.
  view();
  auto old = content_;
  if (old) {
    old->beginAppearance(false, true);
    // Only a loaded view is detached, so an old child never shown is not loaded just to be
    // removed.
    if (old->isViewLoaded()) old->view().removeFromSuperview();
    old->removeFromParent();
  }
  content_ = std::move(content);
  if (content_) {
    addChild(content_);
    content_->beginAppearance(true, true);
    contentHolder_->addSubview(content_->viewPointer());
    content_->endAppearance(true, true);
  }
  // The old child's disappearance ends only after the new one has appeared, so its pair encloses
  // the newcomer's.
  if (old) old->endAppearance(false, true);
  if (completion) completion();
}

void ToolbarController::setTitle(std::string title) { frame(view()).set("title", std::move(title)); }
std::string ToolbarController::title() const {
  return toolbar_ ? toolbar_->property("title").get<std::string>() : std::string();
}
void ToolbarController::setTitleColor(std::optional<Color> color) { frame(view()).set("titleColor", toJson(color)); }
void ToolbarController::setTitleFont(const Font& font) { frame(view()).set("titleFont", toJson(font)); }
void ToolbarController::setToolbarBackground(std::optional<Color> color) { view().setBackgroundColor(color); }
void ToolbarController::setToolbarHeight(double height) { frame(view()).set("barHeight", height); }
void ToolbarController::setContentInsetTop(double inset) { frame(view()).set("insetTop", inset); }
void ToolbarController::setTitleShrinksToFit(bool shrinks) { frame(view()).set("titleFits", shrinks); }

void ToolbarController::setLeftViews(std::vector<std::shared_ptr<View>> views) {
  for (auto& old : left_) old->removeFromSuperview();
  left_ = std::move(views);
  placeBarViews();
}

void ToolbarController::setRightViews(std::vector<std::shared_ptr<View>> views) {
  for (auto& old : right_) old->removeFromSuperview();
  right_ = std::move(views);
  placeBarViews();
}

// Bar views go to the front of the root's children, left before right, each tagged with its slot;
// two left and one right are inserted at indices 0, 1 and 2.
void ToolbarController::placeBarViews() {
  View& root = view();
  size_t at = 0;
  for (auto& left : left_) {
    left->setSlot("left");
    root.insertSubview(left, at++);
  }
  for (auto& right : right_) {
    right->setSlot("right");
    root.insertSubview(right, at++);
  }
}

// ---- Drawer -----------------------------------------------------------------------

NavigationDrawerController::NavigationDrawerController(Ui& ui, std::string name, std::shared_ptr<ViewController> root,
                                                       std::shared_ptr<ViewController> leftPanel)
    : ViewController(ui, std::move(name)), root_(std::move(root)), left_(std::move(leftPanel)) {
  if (root_) addChild(root_);
  if (left_) addChild(left_);
}

std::shared_ptr<View> NavigationDrawerController::loadView() {
  auto root = makeView<FrameView>(ui(), name() + "/frame", "drawer");
  contentHolder_ = holder(ui(), name() + "/content", "content");
  panelHolder_ = holder(ui(), name() + "/left", "left");
  scrim_ = holder(ui(), name() + "/scrim", "scrim");
  scrim_->setAccessibilityLabel("Close menu");
  // The tap holds only a weak pointer, so the scrim does not keep its controller alive, and a tap
  // after the controller is gone does nothing.
  std::weak_ptr<ViewController> weak = shared_from_this();
  scrim_->setOnTap([weak] {
    if (auto self = std::static_pointer_cast<NavigationDrawerController>(weak.lock())) self->closeLeftView();
  });
  root->addSubview(contentHolder_);
  root->addSubview(scrim_);
  root->addSubview(panelHolder_);
  root->set("open", false);
  return root;
}

void NavigationDrawerController::viewDidLoad() {
  if (root_) contentHolder_->addSubview(root_->viewPointer());
  if (left_) panelHolder_->addSubview(left_->viewPointer());
  prepare();
}

// The argument is unused; opening again or without a panel does nothing, otherwise the open
// property changes between the panel's appearance calls.
void NavigationDrawerController::openLeftView(double) {
  if (opened_ || !left_) return;
  opened_ = true;
  left_->beginAppearance(true, true);
  frame(view()).set("open", true);
  left_->endAppearance(true, true);
}

void NavigationDrawerController::closeLeftView(double) {
  // Closing an already closed drawer does nothing, so no extra appearance pair is sent.
  if (!opened_) return;
  opened_ = false;
  left_->beginAppearance(false, true);
  frame(view()).set("open", false);
  left_->endAppearance(false, true);
}

// The same swap as the toolbar's; the side panel and its open state are untouched.
void NavigationDrawerController::transition(std::shared_ptr<ViewController> root, std::function<void()> completion) {
  view();
  auto old = root_;
  if (old) {
    old->beginAppearance(false, true);
    if (old->isViewLoaded()) old->view().removeFromSuperview();
    old->removeFromParent();
  }
  root_ = std::move(root);
  if (root_) {
    addChild(root_);
    root_->beginAppearance(true, true);
    contentHolder_->addSubview(root_->viewPointer());
    root_->endAppearance(true, true);
  }
  if (old) old->endAppearance(false, true);
  if (completion) completion();
}

// ---- Tabs --------------------------------------------------------------------------

TabsController::TabsController(Ui& ui, std::string name, std::vector<std::shared_ptr<ViewController>> pages,
                               size_t selected)
    : ViewController(ui, std::move(name)), pages_(std::move(pages)), selected_(selected) {
  for (auto& page : pages_) addChild(page);
}

std::shared_ptr<View> TabsController::loadView() {
  auto root = makeView<FrameView>(ui(), name() + "/frame", "tabs");
  strip_ = holder(ui(), name() + "/strip", "strip");
  pagesHolder_ = holder(ui(), name() + "/pages", "pages");
  root->addSubview(strip_);
  root->addSubview(pagesHolder_);
  for (size_t i = 0; i < pages_.size(); ++i) {
    // One button per page present at load time, with ids such as "tabs/tab:2".
    auto button = makeView<Button>(ui(), name() + "/tab:" + std::to_string(i));
    std::weak_ptr<ViewController> weak = shared_from_this();
    button->setAction([weak, i] {
      if (auto self = std::static_pointer_cast<TabsController>(weak.lock())) self->select(i);
    });
    strip_->addSubview(button);
    tabButtons_.push_back(button);
  }
  root->set("selected", selected_);
  return root;
}

void TabsController::viewDidLoad() {
  // All pages' views are attached at once; the selected property decides which one shows.
  for (auto& page : pages_) pagesHolder_->addSubview(page->viewPointer());
  // Pages may have set their items before the strip existed.
  applyTabItems();
  prepare();
}

void TabsController::refreshTabItems() {
  if (isViewLoaded()) applyTabItems();
}

void TabsController::applyTabItems() {
  // Stops at the shorter list, since buttons are made only in loadView from the page count at that
  // time.
  for (size_t i = 0; i < pages_.size() && i < tabButtons_.size(); ++i) {
    const TabItem& item = pages_[i]->pageTabItem();
    auto& button = *tabButtons_[i];
    button.setTitle(item.title);
    button.setFont(item.font);
    button.setEnabled(item.enabled);
    button.setTitleColor(item.titleColor);
  }
}

void TabsController::select(size_t index, bool animated) {
  // An out-of-range or already selected index changes nothing and sends no appearance calls.
  if (index >= pages_.size() || index == selected_) return;
  auto& leaving = pages_[selected_];
  auto& coming = pages_[index];
  // Both pages begin before the selection changes and end after it, so their appearance pairs
  // overlap around the switch.
  leaving->beginAppearance(false, animated);
  coming->beginAppearance(true, animated);
  selected_ = index;
  frame(view()).set("selected", index);
  leaving->endAppearance(false, animated);
  coming->endAppearance(true, animated);
}

void TabsController::setIndicatorColor(std::optional<Color> color) { frame(view()).set("indicator", toJson(color)); }
void TabsController::setStripBackground(std::optional<Color> color) { frame(view()).set("stripBg", toJson(color)); }
void TabsController::setStripAtTop(bool top) { frame(view()).set("stripAt", top ? "top" : "bottom"); }

ViewController* TabsController::shownChild() const {
  // Null when the stored index is past the page list, as a constructor argument may leave it.
  return selected_ < pages_.size() ? pages_[selected_].get() : nullptr;
}

// Reapplies the tab items on each appearance, picking up changes pages made while hidden.
void TabsController::viewWillAppear(bool) { refreshTabItems(); }

}  // namespace acm
