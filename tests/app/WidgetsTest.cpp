/*
 * Exercises widgets outside any app. Page owns a ManualQueue, a Ui bound to it and a window. Every
 * change to views is posted as a task and drained at once by run, and flush collects the Ui's
 * pending ops as a Batch. One test builds a CollectionView fed by a DataSource and checks that
 * reloadData replaces the whole child list with one op. The other checks that an alert action
 * dismisses the alert before its handler runs.
 */
#include <gtest/gtest.h>

#include "platform/ManualQueue.hpp"
#include "platform/ui/CollectionView.hpp"
#include "platform/ui/Ui.hpp"
#include "platform/ui/ViewController.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/ui/Window.hpp"

namespace acm {
namespace {

// Widgets on their own, outside any app: a window, a queue, a flush.
struct Page {
  // Declared before ui because members initialise in declaration order and ui is built from queue.
  ManualQueue queue;
  Ui ui{queue};
  std::shared_ptr<Window> window;

  Page() {
    run([&] {
      window = makeView<Window>(ui, "window");
      ui.setWindow(window);
      ui.snapshot();
    });
  }
  template <typename F>
  void run(F&& work) {
    // Posts and then drains the queue, so the work has finished by the time run returns.
    queue.post(std::forward<F>(work));
    queue.runPending();
  }
  Batch flush() {
    Batch batch;
    // batch is captured by reference and filled while run drains the queue.
    run([&] { batch = ui.flush(); });
    return batch;
  }
};

struct Videos : CollectionView::DataSource {
  std::vector<std::string> titles;
  // The count is read from titles each time it is asked, so replacing titles and calling
  // reloadData changes the number of cells.
  size_t numberOfItems(CollectionView&) override { return titles.size(); }
  std::shared_ptr<View> cellForItem(CollectionView& view, size_t item) override {
    // Cells take the id from view.cellId(item); the test relies on this to look up "row/item:1".
    auto label = makeView<Label>(view.ui(), view.cellId(item));
    label->setText(titles[item]);
    return label;
  }
};

TEST(CollectionView, ReloadReplacesEveryCell) {
  Page page;
  Videos videos;
  std::shared_ptr<CollectionView> row;
  page.run([&] {
    row = makeView<CollectionView>(page.ui, "row");
    row->setDataSource(&videos);
    page.window->addSubview(row);
  });
  // Flushes the ops from adding the row, so the next batch holds only the reload.
  page.flush();
  videos.titles = {"first", "second"};
  page.run([&] { row->reloadData(); });
  auto batch = page.flush();
  // A reload arrives as a single "children" op that lists every cell, here two labels with the
  // texts "first" and "second".
  ASSERT_EQ(batch.ops.size(), 1u);
  EXPECT_EQ(batch.ops[0]["op"], "children");
  EXPECT_EQ(batch.ops[0]["c"].size(), 2u);
  EXPECT_EQ(batch.ops[0]["c"][1]["p"]["text"], "second");
  videos.titles = {"only"};
  page.run([&] { row->reloadData(); });
  EXPECT_EQ(page.flush().ops[0]["c"].size(), 1u);
  // After a reload down to one title, the cell for item 1 can no longer be found through ui.
  EXPECT_EQ(page.ui.find("row/item:1"), nullptr) << "dropped cells are gone";
}

TEST(Alerts, ActionDismissesAndThenRuns) {
  Page page;
  std::vector<std::string> happened;
  auto root = std::make_shared<ViewController>(page.ui, "root");
  std::shared_ptr<AlertController> alert;
  page.run([&] {
    page.window->setRootViewController(root);
    alert = std::make_shared<AlertController>(page.ui, "alert", "Thanks", "");
    // The handler records whether root still has a presented controller at the moment it runs.
    alert->addAction({"Close", AlertAction::Style::normal, [&] {
                        happened.push_back(root->presentedViewController() ? "still shown" : "dismissed");
                      }});
    root->present(alert, true);
  });
  EXPECT_EQ(root->presentedViewController(), alert.get());
  // The alert's buttons carry the id "alert/action:" followed by the action's index.
  auto* button = dynamic_cast<Button*>(page.ui.find("alert/action:0"));
  ASSERT_TRUE(button);
  page.run([&] { button->handleEvent("tap", {}); });
  // "dismissed" shows that dismissal came before the handler ran.
  EXPECT_EQ(happened, std::vector<std::string>{"dismissed"});
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace acm
