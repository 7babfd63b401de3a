/*
 * Keeps a flat list of items, with one header item for each section whose header height is
 * positive followed by that section's rows, and holds cells only for the reported visible range
 * plus overscan. reloadData() rebuilds the items and sends the count and heights; showRange()
 * creates and drops cells; queueRowsOp() defers a rows op to the Ui's next flush. Browser events
 * carry item indexes, which are mapped back to index paths before the delegate or data source is
 * called.
 */
#include "platform/ui/TableView.hpp"

#include <algorithm>

#include "platform/ui/Ui.hpp"

namespace acm {
namespace {

std::optional<size_t> itemField(const nlohmann::json& body, const char* key) {
  auto found = body.find(key);
  // Missing, negative or non-integer values give nullopt; a float such as 3.0 is rejected too,
  // because it is not stored as an integer.
  if (found == body.end() || !found->is_number_integer() || found->get<long long>() < 0) return std::nullopt;
  return found->get<size_t>();
}

}  // namespace

std::string TableView::cellId(IndexPath indexPath) const {
  // For table id "list", section 1 row 7 gives "list/row:1.7".
  return id() + "/row:" + std::to_string(indexPath.section) + "." + std::to_string(indexPath.row);
}

std::optional<IndexPath> TableView::indexPathOfItem(size_t item) const {
  if (item >= items_.size() || items_[item].header) return std::nullopt;
  return items_[item].indexPath;
}

std::vector<IndexPath> TableView::rowsWithCells() const {
  std::vector<IndexPath> rows;
  for (const auto& [item, cell] : cells_) {
    // The keys of cells_ index into items_, so they are meaningful only while items_ is unchanged.
    if (!items_[item].header) rows.push_back(items_[item].indexPath);
  }
  return rows;
}

View* TableView::cellForRow(IndexPath indexPath) const {
  for (const auto& [item, cell] : cells_) {
    if (!items_[item].header && items_[item].indexPath == indexPath) return cell.get();
  }
  return nullptr;
}

void TableView::reloadData() {
  std::vector<size_t> all;
  for (const auto& [item, cell] : cells_) all.push_back(item);
  // Cells are dropped before items_ is cleared, while their keys still refer to the old items.
  dropCells(all);

  items_.clear();
  nlohmann::json heights = nlohmann::json::array();
  if (dataSource_) {
    const size_t sections = dataSource_->numberOfSections(*this);
    for (size_t section = 0; section < sections; ++section) {
      const double headerHeight = dataSource_->heightForHeader(*this, section);
      // A section with header height 0 gets no header item, so viewForHeader is never asked for
      // it. With header heights 30 and 0 and row counts 2 and 1, the items are header 0, (0,0),
      // (0,1), (1,0) and the heights are [30, 44, 44, 44] with the default row height.
      if (headerHeight > 0) {
        items_.push_back({true, {section, 0}});
        heights.push_back(headerHeight);
      }
      const size_t rows = dataSource_->numberOfRows(*this, section);
      for (size_t row = 0; row < rows; ++row) {
        items_.push_back({false, {section, row}});
        heights.push_back(dataSource_->heightForRow(*this, {section, row}));
      }
    }
  }
  setProperty("count", items_.size());
  setProperty("heights", std::move(heights));
  // The reload op is queued before showRange() queues its rows op, and flush runs writers in
  // order, so the browser resets before it receives new cells.
  queueRowsOp({}, {}, true);
  // Reuses the last reported range, which is 0 to 10 before the browser reports.
  showRange(first_, last_);
}

void TableView::setEditing(bool editing) {
  if (editing == isEditing()) return;
  setProperty("editing", editing);
  // Rows show their delete and move controls according to the data source.
  std::vector<size_t> shown;
  for (const auto& [item, cell] : cells_) shown.push_back(item);
  // Every shown cell is re-sent so that rowItem() recomputes the deletable and movable flags; when
  // editing turns off, the cells go out without them.
  queueRowsOp(shown, {}, false);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (header_) header_->removeFromSuperview();
  header_ = std::move(view);
  if (!header_) return;
  header_->setSlot("header");
  insertSubview(header_, 0);
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (footer_) footer_->removeFromSuperview();
  footer_ = std::move(view);
  if (!footer_) return;
  footer_->setSlot("footer");
  addSubview(footer_);
}

void TableView::scrollToRow(IndexPath indexPath, bool animated) {
  for (size_t item = 0; item < items_.size(); ++item) {
    if (!items_[item].header && items_[item].indexPath == indexPath) {
      // Scrolls by item index, which counts header items. An index path with no row issues no call
      // at all.
      ui().call("scrollTo", id(), {{"i", item}, {"animated", animated}});
      return;
    }
  }
}

void TableView::showRange(size_t first, size_t last) {
  // The range is stored even when there are no items, so the next reloadData() uses it.
  first_ = first;
  last_ = last;
  if (items_.empty()) return;
  // With 100 items, first 2 and last 12 give from 0 (2 is not above 4) and to 16; with 10 items,
  // to is capped at 9.
  const size_t from = first > kOverscan ? first - kOverscan : 0;
  const size_t to = std::min(items_.size() - 1, last + kOverscan);

  std::vector<size_t> gone;
  for (const auto& [item, cell] : cells_) {
    if (item < from || item > to) gone.push_back(item);
  }
  dropCells(gone);

  std::vector<size_t> added;
  // Without a data source no cells are created, but cells outside the range are still dropped.
  for (size_t item = from; item <= to && dataSource_; ++item) {
    if (cells_.contains(item)) continue;
    const Item& entry = items_[item];
    std::shared_ptr<View> cell = entry.header ? dataSource_->viewForHeader(*this, entry.indexPath.section)
                                              : dataSource_->cellForRow(*this, entry.indexPath);
    // A null cell is skipped and is asked for again on the next showRange().
    if (!cell) continue;
    attachDetached(*cell);
    cells_.emplace(item, std::move(cell));
    added.push_back(item);
  }
  queueRowsOp(std::move(added), std::move(gone), false);
}

void TableView::dropCells(std::vector<size_t> items) {
  for (size_t item : items) {
    auto found = cells_.find(item);
    // Items without a cell are ignored, so a repeated or stale index does no harm.
    if (found == cells_.end()) continue;
    releaseDetached(*found->second);
    cells_.erase(found);
  }
}

nlohmann::json TableView::rowItem(size_t item) {
  // at() throws for an item with no cell; the queued writer checks contains() before calling this.
  nlohmann::json entry = {{"i", item}, {"node", cells_.at(item)->node()}};
  const Item& info = items_[item];
  if (!info.header && isEditing() && dataSource_) {
    if (dataSource_->canEditRow(*this, info.indexPath)) entry["deletable"] = true;
    if (dataSource_->canMoveRow(*this, info.indexPath)) entry["movable"] = true;
  }
  return entry;
}

void TableView::queueRowsOp(std::vector<size_t> added, std::vector<size_t> dropped, bool reload) {
  // Nothing is queued before the table is sent; didMarkSent() then sends every cell at once.
  if (!isSent()) return;  // the rows go out when the table itself does
  if (added.empty() && dropped.empty() && !reload) return;
  std::weak_ptr<View> weak = shared_from_this();
  ui().addPendingOp([weak, added = std::move(added), dropped = std::move(dropped), reload](nlohmann::json& ops) {
    auto self = std::static_pointer_cast<TableView>(weak.lock());
    // By flush time the table may be gone or unsent again, so the writer checks again.
    if (!self || !self->isSent()) return;
    if (reload) ops.push_back({{"op", "reload"}, {"id", self->id()}});
    nlohmann::json items = nlohmann::json::array();
    for (size_t item : added) {
      // Cells are read at flush time, so an item dropped after queuing is left out.
      if (self->cells_.contains(item)) items.push_back(self->rowItem(item));
    }
    if (items.empty() && dropped.empty()) return;
    nlohmann::json op = {{"op", "rows"}, {"id", self->id()}, {"items", std::move(items)}};
    if (!dropped.empty()) op["drop"] = dropped;
    ops.push_back(std::move(op));
  });
}

// Each cell is marked unsent so that its full node goes out in the rows op that follows the table.
void TableView::didMarkSent() {
  std::vector<size_t> shown;
  for (auto& [item, cell] : cells_) {
    cell->markUnsent();
    shown.push_back(item);
  }
  queueRowsOp(std::move(shown), {}, false);
}

void TableView::markUnsent() {
  View::markUnsent();
  // The cells in cells_ are marked along with the table, so that didMarkSent() re-sends them in
  // full when the table is sent again.
  for (auto& [item, cell] : cells_) cell->markUnsent();
}

EventOutcome TableView::handleEvent(std::string_view event, const nlohmann::json& body) {
  // A delegate or data source call may release the table; this reference keeps it alive until the
  // handler returns.
  auto keepAlive = shared_from_this();
  if (event == "visible") {
    auto first = itemField(body, "first"), last = itemField(body, "last");
    if (!first || !last || *first > *last) return EventOutcome::malformed;
    showRange(*first, *last);
    return EventOutcome::handled;
  }
  if (event == "rowTap" || event == "rowDelete") {
    auto item = itemField(body, "i");
    if (!item) return EventOutcome::malformed;
    auto indexPath = indexPathOfItem(*item);
    // Taps and deletes on header items, or on indexes past the current items, are accepted but do
    // nothing.
    if (!indexPath) return EventOutcome::handled;  // a header, or a row that is gone
    if (event == "rowTap") {
      if (delegate_) delegate_->didSelectRow(*this, *indexPath);
    } else if (dataSource_ && isEditing() && dataSource_->canEditRow(*this, *indexPath)) {
      dataSource_->commitDelete(*this, *indexPath);
    }
    return EventOutcome::handled;
  }
  if (event == "rowMove") {
    auto from = itemField(body, "from"), to = itemField(body, "to");
    if (!from || !to) return EventOutcome::malformed;
    auto source = indexPathOfItem(*from), target = indexPathOfItem(*to);
    // A move onto or from a header item, or one outside editing, is accepted and ignored.
    if (source && target && dataSource_ && isEditing() && dataSource_->canMoveRow(*this, *source)) {
      dataSource_->moveRow(*this, *source, *target);
    }
    return EventOutcome::handled;
  }
  return View::handleEvent(event, body);
}

}  // namespace acm
