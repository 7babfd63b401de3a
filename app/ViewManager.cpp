/*
 * Window utilities built on the app's key window: a loading overlay with a spinner, and a
 * transient message at the bottom of the window. The overlay is found again by its tag. Both
 * overlay calls post their work onto the app queue and do nothing when there is no key window. The
 * message is built at once, and its fade and removal are scheduled on the same queue through a
 * weak reference, so a message that is already gone is left alone.
 */
#include "app/ViewManager.hpp"

#include <chrono>
#include <cmath>

#include "app/AppContext.hpp"
#include "platform/ui/Utf8.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/ui/Window.hpp"

namespace acm {
namespace {

constexpr double kMessageFontSize = 14;

// The height a centred text needs at a width, from the font's average
// character width and line height: the server has no text layout, and the
// renderer lets the label grow if the estimate is short.
double estimatedTextHeight(const std::string& text, double width) {
  // For example, a width of 360 gives floor(360 / 7) = 51 characters per line, and each line is
  // ceil(16.8) = 17 high, so "hi\nthere" needs 2 lines and 34 points.
  const double charactersPerLine = std::max(1.0, std::floor(width / (kMessageFontSize * 0.5)));
  double lines = 0;
  size_t start = 0;
  // The <= makes an empty text, or one ending in a newline, count its last empty line. "" gives 1
  // line and "a\n" gives 2.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Characters are counted, not bytes, and every line counts as at least one.
    lines += std::max(1.0, std::ceil(utf8Length(std::string_view(text).substr(start, end - start)) / charactersPerLine));
    start = end + 1;
  }
  return lines * std::ceil(kMessageFontSize * 1.2);
}

// Only the parent's own children are searched, and the first child with the tag wins.
View* directSubviewWithTag(View& parent, int tag) {
  for (const auto& child : parent.subviews()) {
    if (child->tag() == tag) return child.get();
  }
  return nullptr;
}

}  // namespace

Window* ViewManager::keyWindow(AppContext& app) {
  Window* window = Window::of(app.ui());
  return window && window->isKeyWindow() ? window : nullptr;
}

void ViewManager::showLoadingOverlay(AppContext& app) {
  app.queue().post([&app] {
    Window* window = keyWindow(app);
    // The tag check means repeated show calls add one overlay only.
    if (!window || directSubviewWithTag(*window, kLoadingOverlayTag)) return;
    auto overlay = makeView<View>(app.ui(), "window/loadingOverlay");
    overlay->setTag(kLoadingOverlayTag);
    overlay->setStyleClass("loading-overlay");
    // The overlay takes the window's size at the moment it is shown.
    overlay->setFrame(Rect{0, 0, window->width(), window->height()});
    overlay->setBackgroundColor(Color::white(0).withAlpha(0.7));
    auto indicator = makeView<ActivityIndicator>(app.ui(), "window/loadingOverlay/indicator", true);
    indicator->setStyleClass("centered");
    indicator->setColor(app.isDark() ? app.colors().lightText() : app.colors().groupedBackground());
    indicator->startAnimating();
    overlay->addSubview(indicator);
    window->addOverlay(overlay);
  });
}

void ViewManager::hideLoadingOverlay(AppContext& app) {
  app.queue().post([&app] {
    Window* window = keyWindow(app);
    if (!window) return;
    if (View* overlay = directSubviewWithTag(*window, kLoadingOverlayTag)) overlay->removeFromSuperview();
  });
}

void ViewManager::showMessage(AppContext& app, const std::string& text) {
  Window* window = keyWindow(app);
  if (!window || !window->rootViewController()) return;
  const double width = window->width() * 0.9;
  const double height = estimatedTextHeight(text, width);

  auto label = makeView<Label>(app.ui(), "window/message");
  label->setStyleClass("transient-message");
  // The label is 90% of the window wide and centred. Its height is the estimate plus 20 of
  // padding, and it sits 80 above the bottom. In a 400 by 800 window with a 34 estimate, the frame
  // is x 20, y 666, 360 wide and 54 high.
  label->setFrame(Rect{window->width() / 2 - width / 2, window->height() - (height + 20) - 80, width, height + 20});
  label->setFont({"Avenir-Book", kMessageFontSize});
  label->setBackgroundColor(app.colors().labelText().withAlpha(0.8));
  label->setTextColor(app.colors().groupedBackground());
  label->setTextAlignment(TextAlignment::center);
  label->setNumberOfLines(0);
  label->setCornerRadius(10);
  label->setClipsToBounds(true);
  label->setAlpha(1);
  label->setText(text);
  label->setAccessibilityLabel(text);
  window->addOverlay(label);

  // Only weak references reach the scheduled callbacks, so they never keep a removed label alive.
  std::weak_ptr<View> weak = label;
  auto remove = [weak] {
    if (auto message = weak.lock()) message->removeFromSuperview();
  };
  // After 3 seconds the label fades out over 2 seconds, unless it has already been removed or
  // detached.
  app.queue().postAfter(std::chrono::seconds(3), [&app, weak, remove] {
    auto message = weak.lock();
    if (!message || !message->superview()) return;
    // The label is removed when the animation call completes, whatever its success flag says.
    app.ui().call("animate", message->id(), {{"prop", "alpha"}, {"to", 0}, {"duration", 2}, {"curve", "easeOut"}},
                  [remove](bool, const nlohmann::json&) { remove(); });
    // A page that is hidden never reports the end of the fade; the message
    // must not stay for ever.
    app.queue().postAfter(std::chrono::milliseconds(2500), remove);
  });
}

}  // namespace acm
