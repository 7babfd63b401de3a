#pragma once

#include <memory>

#include "platform/ui/View.hpp"

namespace acm {

// A row of cells that scrolls sideways, filled from a data source. Its lists
// are short (a handful of tutorial videos), so every cell is built on
// reload and sent as a child; the page draws it as a sideways scroll view.
class CollectionView : public View {
 public:
  struct DataSource {
    virtual ~DataSource() = default;
    virtual size_t numberOfItems(CollectionView&) = 0;
    virtual std::shared_ptr<View> cellForItem(CollectionView&, size_t item) = 0;
  };

  CollectionView(Ui& ui, std::string id);

  void setDataSource(DataSource* dataSource) { dataSource_ = dataSource; }
  void reloadData();
  // The id a cell for this item should have.
  std::string cellId(size_t item) const { return id() + "/item:" + std::to_string(item); }

 private:
  DataSource* dataSource_ = nullptr;
};

}  // namespace acm
