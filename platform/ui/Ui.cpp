/*
 * Holds the registry of views by id, turns pending changes into batches, and matches call results
 * to callbacks. flush() drains dirty views into children ops first and then set ops, then runs
 * deferred op writers, then attaches queued calls. snapshot() sends the whole window instead and
 * discards pending view changes. Each call gets the next request number, and a result is delivered
 * at most once.
 */
#include "platform/ui/Ui.hpp"

#include <algorithm>
#include <cassert>

#include "platform/ui/View.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

void Ui::assertOnQueue() const { assert(queue_.isCurrent() && "widgets change only on their main queue"); }

std::string Ui::uniqueId(const std::string& base) const {
  if (!views_.contains(std::string_view(base))) return base;
  // If "row" and "row~2" are taken, this returns "row~3".
  for (int n = 2;; ++n) {
    std::string candidate = base + "~" + std::to_string(n);
    if (!views_.contains(std::string_view(candidate))) return candidate;
  }
}

void Ui::registerView(View& view) { views_[std::string_view(view.id())] = &view; }

void Ui::unregisterView(View& view) {
  auto found = views_.find(std::string_view(view.id()));
  // The entry is erased only if it points to this view, so a newer view registered under the same
  // id keeps its entry.
  if (found != views_.end() && found->second == &view) views_.erase(found);
}

View* Ui::find(const std::string& id) const {
  auto found = views_.find(std::string_view(id));
  return found == views_.end() ? nullptr : found->second;
}

void Ui::setWindow(std::shared_ptr<WindowView> window) { window_ = std::move(window); }

nlohmann::json Ui::snapshot() {
  assert(window_);
  // The full node already carries every change, so dirty views and deferred ops are discarded;
  // queued calls are kept.
  dirty_.clear();
  pendingOps_.clear();
  return window_->node();
}

Batch Ui::flush() {
  Batch batch;
  // Sorted by id, so that a batch does not depend on where widgets live in
  // memory.
  std::vector<View*> changed(dirty_.begin(), dirty_.end());
  dirty_.clear();
  std::sort(changed.begin(), changed.end(), [](View* a, View* b) { return a->id() < b->id(); });

  // Children ops for all views go before any set op. Unsent views are skipped and leave the dirty
  // set here, since their state goes out with their node later.
  for (View* view : changed) {
    if (view->isSent() && view->childrenChanged()) {
      batch.ops.push_back({{"op", "children"}, {"id", view->id()}, {"c", view->takeChildrenOp()}});
    }
  }
  for (View* view : changed) {
    if (view->isSent() && view->hasDirtyProperties()) {
      batch.ops.push_back({{"op", "set"}, {"id", view->id()}, {"p", view->takeDirtyProperties()}});
    }
  }
  // The writers are moved out first, so ops they queue while running go into the next flush and
  // not into this loop.
  auto writers = std::move(pendingOps_);
  pendingOps_.clear();
  for (auto& write : writers) write(batch.ops);

  batch.calls = std::move(pendingCalls_);
  pendingCalls_ = nlohmann::json::array();
  return batch;
}

void Ui::call(std::string name, std::string id, nlohmann::json args, CallResult done) {
  const std::int64_t request = nextRequest_++;
  pendingCalls_.push_back({{"call", std::move(name)}, {"req", request}, {"id", std::move(id)}, {"args", std::move(args)}});
  // Without a callback the call is still sent, and its result is later rejected by
  // deliverResult().
  if (done) waitingCalls_.emplace(request, std::move(done));
}

bool Ui::deliverResult(std::int64_t request, bool ok, const nlohmann::json& value) {
  auto found = waitingCalls_.find(request);
  // Returns false for an unknown request or one already answered.
  if (found == waitingCalls_.end()) return false;
  auto done = std::move(found->second);
  // The entry is erased before the callback runs, so the callback can make new calls and cannot be
  // delivered twice.
  waitingCalls_.erase(found);
  done(ok, value);
  return true;
}

}  // namespace acm
