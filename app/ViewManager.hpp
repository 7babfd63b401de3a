#pragma once

#include <string>

namespace acm {

class AppContext;
class Window;

// The window utility: the key window, the loading overlay and the
// transient message.
struct ViewManager {
  static constexpr int kLoadingOverlayTag = 8989;

  static Window* keyWindow(AppContext& app);
  // Both are queued onto the main queue, so they may be asked for anywhere.
  static void showLoadingOverlay(AppContext& app);
  static void hideLoadingOverlay(AppContext& app);
  // A message at the bottom of the window that fades away after 3 seconds.
  static void showMessage(AppContext& app, const std::string& text);
  // A browser page has no home indicator to keep clear of.
  static double bottomSafeAreaInset(AppContext&) { return 0; }
};

}  // namespace acm
