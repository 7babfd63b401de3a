/*
 * Runs one page's app without threads. launch builds the world (AppContext) first and then the
 * application object, whose start sequence draws the window, and it returns the full tree.
 * dispatch hands each page event either to the instance itself or to the widget named by its id.
 * inEvent_ marks the span of a dispatch so that the owner can tell an event's changes from the
 * others. Teardown removes the application object before the world.
 */
#include "app/AppCore.hpp"

#include <iostream>

#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace acm {

AppCore::AppCore(MainQueue& queue, const AppEnvironment& environment) : queue_(queue), environment_(environment) {}

AppCore::~AppCore() {
  // Screens go before the world they live in.
  delegate_.reset();
  context_.reset();
}

nlohmann::json AppCore::launch(const DeviceTraits& traits) {
  // The context must exist first, because the delegate keeps a reference to it.
  context_ = std::make_unique<AppContext>(queue_, environment_, traits);
  delegate_ = std::make_unique<AppDelegate>(*context_);
  delegate_->didFinishLaunching();
  return context_->ui().snapshot();
}

AppCore::Status AppCore::dispatch(const nlohmann::json& event) {
  const std::string name = event.value("ev", "");
  const auto idField = event.find("id");
  // An id that is absent or not a string becomes empty instead of raising.
  const std::string id = idField != event.end() && idField->is_string() ? idField->get<std::string>() : "";

  inEvent_ = true;
  Status status = Status::ok;
  try {
    if (name == "active" || name == "inactive" || name == "viewport" || name == "appearance" || name == "result") {
      status = handleInstanceEvent(name, event);
    } else if (View* view = context_->ui().find(id); view && view->isSent()) {
      if (view->handleEvent(name, event) == EventOutcome::malformed) status = Status::malformed;
    } else {
      status = Status::unknownWidget;
    }
  } catch (const std::exception& error) {
    // A screen that cannot be built is a packaging error; the event is
    // refused rather than leaving the page half-drawn.
    std::cerr << "acmethod: event " << name << " failed: " << error.what() << '\n';
    status = Status::malformed;
  }
  // This line runs on both paths, because the catch swallows the error.
  inEvent_ = false;
  return status;
}

AppCore::Status AppCore::handleInstanceEvent(const std::string& name, const nlohmann::json& event) {
  if (name == "active") {
    delegate_->didBecomeActive();
  } else if (name == "inactive") {
    delegate_->willResignActive();
  } else if (name == "viewport") {
    if (!event.contains("w") || !event.contains("h") || !event["w"].is_number() || !event["h"].is_number()) {
      return Status::malformed;
    }
    const double width = event["w"].get<double>(), height = event["h"].get<double>();
    // The test is negated so that NaN fails as well: each side must lie strictly between 0 and
    // 100000.
    if (!(width > 0 && width < 100000 && height > 0 && height < 100000)) return Status::malformed;
    if (auto* window = Window::of(context_->ui())) window->setSize(width, height);
  } else if (name == "appearance") {
    if (!event.contains("dark") || !event["dark"].is_boolean()) return Status::malformed;
    // The palette keeps the colours it has computed, as on the phone; the
    // page's own styles follow at once.
    context_->setDark(event["dark"].get<bool>());
    if (auto* window = Window::of(context_->ui())) window->setDark(context_->isDark());
  } else if (name == "result") {
    if (!event.contains("req") || !event["req"].is_number_integer()) return Status::malformed;
    const auto ok = event.find("ok");
    // ok counts as false when it is absent or not a boolean, and value defaults to null.
    context_->ui().deliverResult(event["req"].get<std::int64_t>(), ok != event.end() && ok->is_boolean() && ok->get<bool>(),
                                 event.value("value", nlohmann::json()));
  }
  return Status::ok;
}

}  // namespace acm
