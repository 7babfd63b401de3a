#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/NoluStringOutput.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/TableView.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

class AppContext;

// The solution page: every step of the latest calculation as a title above
// its typeset formula, and a floating share button.
class SolutionViewController : public LayoutViewController,
                               private TableView::DataSource,
                               private TableView::Delegate {
 public:
  static constexpr const char* kClearNotification = "ClearCurrentCalculationNotification";
  static constexpr double kDefaultRowHeight = 100;

  SolutionViewController(AppContext& app, const std::string& layout, const std::string& identifier);
  ~SolutionViewController() override;

  std::shared_ptr<TableView> tableView;
  std::shared_ptr<Button> shareButton;
  std::shared_ptr<View> bannerBackgroundView;
  std::vector<SolutionStep> solutionSteps;
  std::vector<std::string> videoUrlStrings;

  // Hands new steps to the solution page of the tab frame around `caller`
  // and selects that page. Nothing happens without that frame or page.
  static void showSolution(ViewController& caller, const std::vector<SolutionStep>& steps);
  void clearSolution();
  void tappedShareButton();

  // The row height a step gets, estimated from its LaTeX text.
  static double estimatedStepRowHeight(const SolutionStep& step);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 protected:
  void bind() override;

 private:
  void updateTabItem();
  bool isVideoSection(size_t section);

  // TableView::DataSource
  size_t numberOfSections(TableView&) override;
  size_t numberOfRows(TableView&, size_t section) override;
  std::shared_ptr<View> cellForRow(TableView&, IndexPath indexPath) override;
  double heightForRow(TableView&, IndexPath indexPath) override;

  AppContext& app_;
  std::optional<NotificationCenter::Token> clearObserver_;
  std::optional<double> videoRowHeight_;
};

}  // namespace acm
