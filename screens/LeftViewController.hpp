#pragma once

#include <memory>
#include <string>

#include "platform/ui/Layout.hpp"
#include "platform/ui/TableView.hpp"

namespace acm {

class AppContext;

// The side menu in the drawer's left panel. Its rows (calculation, history,
// introduction, privacy, community, rating and the family's apps) come with
// the remote catalogue; until then the menu is an empty list.
class LeftViewController : public LayoutViewController, private TableView::DataSource {
 public:
  LeftViewController(AppContext& app, const std::string& layout, const std::string& identifier);
  std::shared_ptr<TableView> tableView;
  void viewDidLoad() override;

 protected:
  void bind() override { outlet("tableView", tableView); }

 private:
  size_t numberOfRows(TableView&, size_t) override { return 0; }
  std::shared_ptr<View> cellForRow(TableView&, IndexPath) override { return nullptr; }
};

// The history list. Its rows, reopening, deleting and reordering come with
// the history screen; the scene exists so that navigation can build it.
class HistoryTableViewController : public LayoutViewController, private TableView::DataSource {
 public:
  HistoryTableViewController(AppContext& app, const std::string& layout, const std::string& identifier);
  std::shared_ptr<TableView> tableView;
  void viewDidLoad() override;

 protected:
  void bind() override { outlet("tableView", tableView); }

 private:
  size_t numberOfRows(TableView&, size_t) override { return 0; }
  std::shared_ptr<View> cellForRow(TableView&, IndexPath) override { return nullptr; }
};

}  // namespace acm
