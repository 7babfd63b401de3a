/*
 * Finds the drawer around a calling screen and drives it. It opens and closes the side menu,
 * replaces the drawer's content with a new frame, moves the history screen into the toolbar frame,
 * and styles tab items.
 */
#include "app/Navigation.hpp"

#include "app/AppContext.hpp"
#include "app/AppDelegate.hpp"
#include "app/AppFrames.hpp"
#include "app/ScreenRegistry.hpp"

namespace acm {
namespace {

NavigationDrawerController* drawerOf(ViewController& caller) {
  if (auto* drawer = caller.ancestor<NavigationDrawerController>()) return drawer;
  // A presented screen reaches the drawer through the screen that presented it.
  for (ViewController* at = &caller; at; at = at->presentingViewController()) {
    if (auto* drawer = at->ancestor<NavigationDrawerController>()) return drawer;
  }
  return nullptr;
}

}  // namespace

void Navigation::openMenu(ViewController& caller) {
  if (auto* drawer = drawerOf(caller)) drawer->openLeftView(0);
}

void Navigation::closeMenu(ViewController& caller) {
  if (auto* drawer = drawerOf(caller)) drawer->closeLeftView(0);
}

void Navigation::showCalculation(AppContext& app, ViewController& caller) {
  auto* drawer = drawerOf(caller);
  if (!drawer) return;
  // A new AppDelegate builds every screen again, because each delegate builds its screens only
  // once; the new frames get the next numbered names.
  AppDelegate fresh(app);
  drawer->transition(fresh.appToolbarController(), [drawer] { drawer->closeLeftView(0); });
}

void Navigation::showHistory(AppContext& app, ViewController& caller) {
  auto* drawer = drawerOf(caller);
  if (!drawer) return;
  // History goes only into a root that is an AppToolbarController; any other root leaves the
  // screen unchanged.
  auto* toolbar = dynamic_cast<AppToolbarController*>(drawer->rootViewController());
  if (!toolbar) return;
  auto history = ScreenRegistry::instantiate(app, "Main", "HistoryTableViewController");
  toolbar->transition(history, [drawer] { drawer->closeLeftView(0); });
}

void Navigation::prepareTabItem(AppContext& app, ViewController& page, const std::string& title, bool enabled) {
  // Disabled items use the palette's disabled text colour.
  page.setPageTabItem(TabItem{title, Font{"Avenir-Medium", 14}, enabled,
                              enabled ? app.colors().lightText() : app.colors().disabledText()});
}

}  // namespace acm
