#include "screens/LeftViewController.hpp"

#include "app/AppContext.hpp"

namespace acm {

LeftViewController::LeftViewController(AppContext& app, const std::string& layout, const std::string& identifier)
    : LayoutViewController(app.ui(), app.screenName("LeftViewController"), layout, identifier) {}

void LeftViewController::viewDidLoad() {
  tableView->setDataSource(this);
  tableView->reloadData();
}

HistoryTableViewController::HistoryTableViewController(AppContext& app, const std::string& layout,
                                                       const std::string& identifier)
    : LayoutViewController(app.ui(), app.screenName("HistoryTableViewController"), layout, identifier) {}

void HistoryTableViewController::viewDidLoad() {
  tableView->setDataSource(this);
  tableView->reloadData();
}

}  // namespace acm
