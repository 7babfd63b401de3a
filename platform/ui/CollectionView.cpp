/*
 * Fills a horizontal scroll view by rebuilding every cell from the data source on each reload.
 */
#include "platform/ui/CollectionView.hpp"

namespace acm {

CollectionView::CollectionView(Ui& ui, std::string id) : View(ui, std::move(id), "scroll") {
  setProperty("axis", "h");
}

void CollectionView::reloadData() {
  removeAllSubviews();
  if (!dataSource_) return;
  const size_t count = dataSource_->numberOfItems(*this);
  for (size_t item = 0; item < count; ++item) {
    // Null cells are skipped, leaving fewer children than items.
    if (auto cell = dataSource_->cellForItem(*this, item)) addSubview(std::move(cell));
  }
}

}  // namespace acm
