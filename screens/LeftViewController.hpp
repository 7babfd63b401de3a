#pragma once

#include <memory>
#include <string>

#include "platform/ui/Layout.hpp"
#include "platform/ui/TableView.hpp"

namespace acm {

class AppContext;

// A screen that is one table of rows; its rows arrive with the screen's own
// content, until then the list is empty.
class ListScreen : public LayoutViewController, protected TableView::DataSource {
 public:
  ListScreen(AppContext& app, const std::string& className, const std::string& layout, const std::string& identifier);
  std::shared_ptr<TableView> tableView;
  void viewDidLoad() override;

 protected:
  void bind() override { outlet("tableView", tableView); }
  size_t numberOfRows(TableView&, size_t) override { return 0; }
  std::shared_ptr<View> cellForRow(TableView&, IndexPath) override { return nullptr; }
};

// The side menu in the drawer's left panel: calculation, history,
// introduction, privacy, community, rating and the family's apps, which come
// with the remote catalogue.
class LeftViewController : public ListScreen {
 public:
  LeftViewController(AppContext& app, const std::string& layout, const std::string& identifier)
      : ListScreen(app, "LeftViewController", layout, identifier) {}
};

// The history list: reopening, deleting and reordering come with the
// history screen; the scene exists so that navigation can build it.
class HistoryTableViewController : public ListScreen {
 public:
  HistoryTableViewController(AppContext& app, const std::string& layout, const std::string& identifier)
      : ListScreen(app, "HistoryTableViewController", layout, identifier) {}
};

}  // namespace acm
