#pragma once

#include <string>

namespace acm {

class AppContext;
class ViewController;

// Operations the screens call on the frame around them. Each works on the
// drawer that contains the calling screen and does nothing without one.
struct Navigation {
  static void openMenu(ViewController& caller);
  static void closeMenu(ViewController& caller);
  // A fresh input and solution screen (a new application object's frame)
  // becomes the drawer's content; the menu closes when it shows.
  static void showCalculation(AppContext& app, ViewController& caller);
  // The history screen replaces the content of the current toolbar frame.
  static void showHistory(AppContext& app, ViewController& caller);
  // Sets a page's tab item: title, font, enabled state and its colour.
  static void prepareTabItem(AppContext& app, ViewController& page, const std::string& title, bool enabled);
};

}  // namespace acm
