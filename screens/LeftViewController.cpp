/*
 * ListScreen builds a layout screen under the app's screen name for its class and, once the view
 * loads, becomes its table's data source and reloads the table.
 */
#include "screens/LeftViewController.hpp"

#include "app/AppContext.hpp"

namespace acm {

ListScreen::ListScreen(AppContext& app, const std::string& className, const std::string& layout,
                       const std::string& identifier)
    : LayoutViewController(app.ui(), app.screenName(className), layout, identifier) {}

void ListScreen::viewDidLoad() {
  tableView->setDataSource(this);
  tableView->reloadData();
}

}  // namespace acm
