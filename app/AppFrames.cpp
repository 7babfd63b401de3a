/*
 * Styles the app's frames. BasicToolbarController gives every toolbar a bar without a shadow, the
 * palette's bar colour and a light 20-point title. The main and menu toolbars call the base
 * prepare and then add their own parts. The drawer and tab frames take numbered ids from
 * screenName, so a second application object gets frames with new ids. The tab frame also colours
 * its strip and indicator from the palette.
 */
#include "app/AppFrames.hpp"

#include "app/AppContext.hpp"
#include "app/Navigation.hpp"
#include "platform/ui/SystemColors.hpp"

namespace acm {

BasicToolbarController::BasicToolbarController(AppContext& app, std::string name,
                                               std::shared_ptr<ViewController> content)
    : ToolbarController(app.ui(), std::move(name), std::move(content)), app_(app) {}

void BasicToolbarController::prepare() {
  // nullopt removes the bar's shadow.
  toolbar().setShadow(std::nullopt);
  setToolbarBackground(app_.colors().barBackground());
  setTitleColor(app_.colors().lightText());
  setTitleFont({"Avenir-Heavy", 20});
}

AppToolbarController::AppToolbarController(AppContext& app, std::shared_ptr<ViewController> content)
    : BasicToolbarController(app, app.screenName("AppToolbarController"), std::move(content)) {}

void AppToolbarController::prepare() {
  BasicToolbarController::prepare();
  // The id is built from the frame's numbered name, for example
  // "AppToolbarController#2/menuButton", so buttons of repeated frames stay distinct.
  menuButton = makeView<Button>(ui(), name() + "/menuButton", ButtonStyle::icon);
  menuButton->setImage("menu");
  menuButton->setTintColor(app().colors().lightText());
  menuButton->setAccessibilityIdentifier("toolbarMenuButton");
  menuButton->setAccessibilityLabel("Menu");
  menuButton->setAction([this] { handleMenuButton(); });
  setLeftViews({menuButton});
  setTitleShrinksToFit(true);
}

void AppToolbarController::handleMenuButton() {
  // The tap is logged even when a running calculation keeps the menu shut.
  app().analytics().logEvent("tapped_menu_button");
  if (!app().isCalculationRunning) Navigation::openMenu(*this);
}

MenuToolbarController::MenuToolbarController(AppContext& app, std::shared_ptr<ViewController> content)
    : BasicToolbarController(app, app.screenName("MenuToolbarController"), std::move(content)) {}

void MenuToolbarController::prepare() {
  BasicToolbarController::prepare();
  // The menu frame draws on the darker bar colour with a taller, inset bar.
  setContentInsetTop(57);
  setToolbarBackground(app().colors().barBackgroundDark());
  const std::string appName = app().localized("AC Method");
  setTitle("  " + app().localized(appName, "The main app name") + "  ");
  setTitleShrinksToFit(true);
  setToolbarHeight(90);
}

AppNavigationDrawerController::AppNavigationDrawerController(AppContext& app, std::shared_ptr<ViewController> root,
                                                             std::shared_ptr<ViewController> leftPanel)
    : NavigationDrawerController(app.ui(), app.screenName("AppNavigationDrawerController"), std::move(root),
                                 std::move(leftPanel)) {}

AppPageTabBarController::AppPageTabBarController(AppContext& app, std::vector<std::shared_ptr<ViewController>> pages,
                                                 size_t selected)
    : TabsController(app.ui(), app.screenName("AppPageTabBarController"), std::move(pages), selected), app_(app) {}

void AppPageTabBarController::prepare() {
  view().setBackgroundColor(SystemColors::kitBlueGreyLightest());
  setStripAtTop(true);
  setIndicatorColor(app_.colors().accent());
  setStripBackground(app_.colors().sectionBackground());
}

}  // namespace acm
