/*
 * Screens build their root view lazily, link containment through raw parent pointers and shared
 * child lists, and present other screens as a chain on the window. Presenting wraps the presented
 * screen's root view in a modal container and adds it as a window overlay, between the begin and
 * end appearance calls. Dismissing removes the container and undoes the links, after first
 * dismissing anything the presented screen presents itself. Appearance calls pass down through
 * shownChild. Alerts build their view from title, message and actions on first load, and each
 * button dismisses the alert before running its handler.
 */
#include "platform/ui/ViewController.hpp"

#include <algorithm>
#include <cassert>

#include "platform/ui/Frames.hpp"
#include "platform/ui/Ui.hpp"
#include "platform/ui/Window.hpp"

namespace acm {
namespace {

const char* styleName(ModalPresentationStyle style) {
  switch (style) {
    case ModalPresentationStyle::formSheet: return "formSheet";
    case ModalPresentationStyle::overFullScreen: return "overFullScreen";
    case ModalPresentationStyle::overCurrentContext: return "overCurrentContext";
  }
  // Reached only by a value outside the enum.
  return "formSheet";
}

const char* transitionName(ModalTransitionStyle style) {
  return style == ModalTransitionStyle::crossDissolve ? "crossDissolve" : "coverVertical";
}

// The presented screen's frame on the window.
class ModalView : public View {
 public:
  ModalView(Ui& ui, std::string id, ModalPresentationStyle style, ModalTransitionStyle transition)
      : View(ui, std::move(id), "modal") {
    setProperty("style", styleName(style));
    setProperty("transition", transitionName(transition));
  }
};

}  // namespace

ViewController::ViewController(Ui& ui, std::string name) : ui_(ui), name_(std::move(name)) {}

ViewController::~ViewController() {
  // Children can outlive this screen through other owners, so their back pointers are cleared.
  for (auto& child : children_) child->parent_ = nullptr;
}

View& ViewController::view() { return *viewPointer(); }

std::shared_ptr<View> ViewController::viewPointer() {
  // loadView runs only when no view was set with setLoadedView. The separate loaded_ flag still
  // gives a preset view one viewDidLoad on first use.
  if (!view_) view_ = loadView();
  if (!loaded_) {
    loaded_ = true;
    viewDidLoad();
  }
  return view_;
}

std::shared_ptr<View> ViewController::loadView() { return makeView<View>(ui_, name_ + "/view"); }

void ViewController::addChild(std::shared_ptr<ViewController> child) {
  assert(child && child.get() != this);
  // A child belongs to at most one parent.
  child->removeFromParent();
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // This local owner keeps the screen alive across the erase; shared_ptrs are compared by pointer.
  auto self = shared_from_this();
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  parent_ = nullptr;
}

void ViewController::setPageTabItem(TabItem item) {
  if (item == tabItem_) return;
  tabItem_ = std::move(item);
  // Only a TabsController parent is told to redraw its strip; an equal item has already returned
  // above.
  if (auto* tabs = parent_ ? dynamic_cast<TabsController*>(parent_) : nullptr) tabs->refreshTabItems();
}

void ViewController::beginAppearance(bool appearing, bool animated) {
  if (appearing) viewWillAppear(animated);
  else viewWillDisappear(animated);
  // This screen gets its call first, then its shown child, recursively.
  if (auto* child = shownChild()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool appearing, bool animated) {
  if (appearing) viewDidAppear(animated);
  else viewDidDisappear(animated);
  if (auto* child = shownChild()) child->endAppearance(appearing, animated);
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
  Window* window = Window::of(ui_);
  // With no window or no controller, nothing happens and completion does not run.
  if (!window || !controller) return;
  // A screen presents one screen at a time; the newest presenter is the top
  // of the chain, as on the phone.
  ViewController* presenter = this;
  while (presenter->presented_) presenter = presenter->presented_.get();

  auto container = makeView<ModalView>(ui_, controller->name() + "/modal", controller->modalPresentationStyle,
                                       controller->modalTransitionStyle);
  // viewPointer loads the view, running viewDidLoad, before any appearance call.
  container->addSubview(controller->viewPointer());
  controller->presenting_ = presenter;
  controller->modalContainer_ = container;
  presenter->presented_ = controller;
  // Will-appear runs before the overlay is added and did-appear after it, then completion; all run
  // at once whatever `animated` is.
  controller->beginAppearance(true, animated);
  window->addOverlay(container);
  controller->endAppearance(true, animated);
  if (completion) completion();
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  // Dismissing a presenter takes its presented screen away; a presented
  // screen asks its presenter.
  ViewController* presenter = presented_ ? this : presenting_;
  if (!presenter || !presenter->presented_) {
    // With nothing to dismiss, completion still runs.
    if (completion) completion();
    return;
  }
  // This copy keeps the presented screen alive after presenter->presented_ is reset, until
  // endAppearance has run.
  auto presented = presenter->presented_;
  // A nested presentation goes first and without animation, so C leaves before B.
  if (presented->presented_) presented->dismiss(false);
  presented->beginAppearance(false, animated);
  if (presented->modalContainer_) presented->modalContainer_->removeFromSuperview();
  presented->modalContainer_.reset();
  presented->presenting_ = nullptr;
  presenter->presented_.reset();
  presented->endAppearance(false, animated);
  if (completion) completion();
}

AlertController::AlertController(Ui& ui, std::string name, std::string title, std::string message)
    : ViewController(ui, std::move(name)), title_(std::move(title)), message_(std::move(message)) {
  modalPresentationStyle = ModalPresentationStyle::overFullScreen;
  modalTransitionStyle = ModalTransitionStyle::crossDissolve;
}

void AlertController::addAction(AlertAction action) { actions_.push_back(std::move(action)); }

std::shared_ptr<View> AlertController::loadView() {
  // The view is built once, on first use, so actions added later do not appear.
  auto alert = makeView<AlertView>(ui(), name() + "/alert");
  alert->setTitle(title_);
  alert->setMessage(message_);
  for (size_t i = 0; i < actions_.size(); ++i) {
    auto button = makeView<Button>(ui(), name() + "/action:" + std::to_string(i));
    button->setTitle(actions_[i].title);
    button->setStyleClass(actions_[i].style == AlertAction::Style::cancel        ? "cancel"
                          : actions_[i].style == AlertAction::Style::destructive ? "destructive"
                                                                                 : "default");
    // A weak reference avoids a cycle: the controller owns the view, the view owns the button, and
    // the button owns this closure.
    std::weak_ptr<ViewController> weak = shared_from_this();
    auto handler = actions_[i].handler;
    button->setAction([weak, handler] {
      // An alert goes away before its action runs, as on the phone.
      if (auto self = weak.lock()) self->dismiss(true);
      if (handler) handler();
    });
    alert->addSubview(button);
  }
  return alert;
}

}  // namespace acm
