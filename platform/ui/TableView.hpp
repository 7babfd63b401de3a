#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/View.hpp"

namespace acm {

struct IndexPath {
  size_t section = 0;
  size_t row = 0;
  bool operator==(const IndexPath&) const = default;
  auto operator<=>(const IndexPath&) const = default;
};

// A list that asks its data source for the number of rows, their heights,
// and cells only for the rows on screen: the browser reports the range it
// shows, and a table of 50,000 rows costs what its visible rows cost.
// Section headers and rows form one flat list of items.
class TableView : public View {
 public:
  struct DataSource {
    virtual ~DataSource() = default;
    virtual size_t numberOfSections(TableView&) { return 1; }
    virtual size_t numberOfRows(TableView&, size_t section) = 0;
    virtual std::shared_ptr<View> cellForRow(TableView&, IndexPath) = 0;
    virtual double heightForRow(TableView&, IndexPath) { return 44; }
    virtual std::shared_ptr<View> viewForHeader(TableView&, size_t) { return nullptr; }
    virtual double heightForHeader(TableView&, size_t) { return 0; }
    virtual bool canEditRow(TableView&, IndexPath) { return false; }
    virtual bool canMoveRow(TableView&, IndexPath) { return false; }
    virtual void commitDelete(TableView&, IndexPath) {}
    virtual void moveRow(TableView&, IndexPath, IndexPath) {}
  };
  struct Delegate {
    virtual ~Delegate() = default;
    virtual void didSelectRow(TableView&, IndexPath) {}
  };

  // Cells beyond the reported range kept on each side, so that a short
  // scroll finds them ready.
  static constexpr size_t kOverscan = 4;
  // Items assumed on screen before the browser has reported.
  static constexpr size_t kInitialItems = 10;

  TableView(Ui& ui, std::string id) : View(ui, std::move(id), "table") {}

  void setDataSource(DataSource* dataSource) { dataSource_ = dataSource; }
  void setDelegate(Delegate* delegate) { delegate_ = delegate; }
  void reloadData();
  bool isEditing() const { return propertyOr("editing", false); }
  void setEditing(bool editing);
  // The table's own header and footer views, above and below the rows.
  void setTableHeaderView(std::shared_ptr<View> view);
  void setTableFooterView(std::shared_ptr<View> view);
  View* tableFooterView() const { return footer_.get(); }
  void scrollToRow(IndexPath indexPath, bool animated);

  // The id a cell for this row should have: stable, so that patches are.
  std::string cellId(IndexPath indexPath) const;
  size_t itemCount() const { return items_.size(); }
  std::optional<IndexPath> indexPathOfItem(size_t item) const;
  // Rows that currently have a cell.
  std::vector<IndexPath> rowsWithCells() const;
  View* cellForRow(IndexPath indexPath) const;

  EventOutcome handleEvent(std::string_view event, const nlohmann::json& body) override;
  void markUnsent() override;

 protected:
  void didMarkSent() override;

 private:
  struct Item {
    bool header;
    IndexPath indexPath;
  };
  void showRange(size_t first, size_t last);
  void dropCells(std::vector<size_t> items);
  void queueRowsOp(std::vector<size_t> added, std::vector<size_t> dropped, bool reload);
  nlohmann::json rowItem(size_t item);

  DataSource* dataSource_ = nullptr;
  Delegate* delegate_ = nullptr;
  std::vector<Item> items_;
  std::map<size_t, std::shared_ptr<View>> cells_;
  size_t first_ = 0, last_ = kInitialItems;
  std::shared_ptr<View> header_, footer_;
};

}  // namespace acm
