/*
 * The result page shows the solution steps as rows of the first table section, with a second
 * section holding one video row only when steps and video URLs both exist, and it hides the share
 * button while there are no steps. showSolution, called from the input page, finds this page as
 * the second tab, loads its view, copies in the steps and switches to it. clearSolution empties
 * the page when called directly or through kClearNotification, which is observed from viewDidLoad
 * until destruction. Row heights are estimated from the LaTeX text and not measured.
 */
#include "screens/SolutionViewController.hpp"

#include "app/AppContext.hpp"
#include "app/ColorManager.hpp"
#include "app/Navigation.hpp"
#include "app/ViewManager.hpp"
#include "core/TextTools.hpp"
#include "platform/ui/Frames.hpp"
#include "platform/ui/Window.hpp"
#include "screens/SolutionStepTableViewCell.hpp"

namespace acm {
namespace {

// What the toolbar and the tab strip above the table take of the window.
constexpr double kFramesAboveTable = 56 + 48;

}  // namespace

SolutionViewController::SolutionViewController(AppContext& app, const std::string& layout,
                                               const std::string& identifier)
    : LayoutViewController(app.ui(), app.screenName("SolutionViewController"), layout, identifier), app_(app) {
  updateTabItem();
}

SolutionViewController::~SolutionViewController() {
  // The observer exists only if the view was loaded, so only then is it removed.
  if (clearObserver_) app_.notifications().removeObserver(*clearObserver_);
}

void SolutionViewController::bind() {
  outlet("tableView", tableView);
  outlet("shareButton", shareButton);
  outlet("bannerBackgroundView", bannerBackgroundView);
  action("tappedShareButton", [this] { tappedShareButton(); });
}

void SolutionViewController::updateTabItem() {
  Navigation::prepareTabItem(app_, *this, app_.localized("Result", "Pagebar title for result view"),
                             !solutionSteps.empty());
}

void SolutionViewController::viewDidLoad() {
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  shareButton->setImage("share");
  shareButton->setHidden(solutionSteps.empty());
  updateTabItem();
  clearObserver_ = app_.notifications().addObserver(kClearNotification, [this] { clearSolution(); });
  tableView->reloadData();
}

void SolutionViewController::viewWillAppear(bool) {
  ColorManager::applyThemeRecursively(app_, view());
  shareButton->setHidden(solutionSteps.empty());
  updateTabItem();
  // The tutorial videos arrive with the remote configuration.
  videoUrlStrings.clear();

  const double windowHeight = Window::of(ui()) ? Window::of(ui())->height() : 844;
  auto footer = makeView<View>(ui(), name() + "/footer");
  footer->setStyleClass("table-footer");
  // The footer is a quarter of what remains under the toolbar and tab strip, e.g. (844 − 104) / 4
  // = 185.
  footer->setFrame(Rect{0, 0, 0, std::max(0.0, windowHeight - kFramesAboveTable) / 4});
  tableView->setTableFooterView(footer);
  tableView->reloadData();

  if (auto* toolbar = ancestor<ToolbarController>()) {
    toolbar->setTitle(app_.localized("Calculate Title", "Toolbar title for calculate view"));
  }
}

void SolutionViewController::showSolution(ViewController& caller, const std::vector<SolutionStep>& steps) {
  auto* tabs = caller.ancestor<TabsController>();
  if (!tabs || tabs->pages().size() < 2) return;
  auto* page = dynamic_cast<SolutionViewController*>(tabs->pages()[1].get());
  if (!page) return;
  // Called for its loading side effect, so tableView is bound before it is used.
  page->view();
  page->solutionSteps = steps;
  page->tableView->reloadData();
  if (!page->solutionSteps.empty()) page->tableView->scrollToRow({0, 0}, false);
  tabs->select(1);
}

void SolutionViewController::clearSolution() {
  view();
  // Scrolls to the top while rows still exist, before they are removed.
  if (!solutionSteps.empty()) tableView->scrollToRow({0, 0}, false);
  solutionSteps.clear();
  tableView->reloadData();
  updateTabItem();
  tableView->setTableFooterView(nullptr);
  tableView->reloadData();
  shareButton->setHidden(true);
}

void SolutionViewController::tappedShareButton() {
  // Sharing the solution as an image arrives with its own screen.
}

bool SolutionViewController::isVideoSection(size_t section) {
  // The video section is the last one, and only when there are video URLs.
  return !videoUrlStrings.empty() && section + 1 == numberOfSections(*tableView);
}

size_t SolutionViewController::numberOfSections(TableView&) {
  return !solutionSteps.empty() && !videoUrlStrings.empty() ? 2 : 1;
}

size_t SolutionViewController::numberOfRows(TableView&, size_t section) {
  if (section == 0) return solutionSteps.size();
  return isVideoSection(section) ? 1 : 0;
}

std::shared_ptr<View> SolutionViewController::cellForRow(TableView& table, IndexPath indexPath) {
  if (indexPath.section != 0 || indexPath.row >= solutionSteps.size()) return nullptr;
  // A new cell is built from the scene on each call, with an id from the table.
  SolutionStepTableViewCell cell(app_, table.cellId(indexPath));
  const SolutionStep& step = solutionSteps[indexPath.row];
  cell.setStepTitle(step.title);
  cell.setStepFormula(step);
  return cell.root();
}

double SolutionViewController::heightForRow(TableView&, IndexPath indexPath) {
  if (indexPath.section == 0 && indexPath.row < solutionSteps.size()) {
    return estimatedStepRowHeight(solutionSteps[indexPath.row]);
  }
  if (isVideoSection(indexPath.section)) {
    // The video row is square: the key window's width, or 390 without a window, cached on the
    // first call.
    if (!videoRowHeight_) {
      Window* window = ViewManager::keyWindow(app_);
      videoRowHeight_ = window ? window->width() : 390;
    }
    return *videoRowHeight_;
  }
  return kDefaultRowHeight;
}

double SolutionViewController::estimatedStepRowHeight(const SolutionStep& step) {
  // A missing title takes 22 away, allowing for the hidden title line: "x^2" with a title gives 20
  // + 20 + 56 + 10 = 106.
  const double titleHeight = step.title.empty() ? -22 : 20;
  const std::string& latex = step.latexString;
  const auto has = [&](const char* piece) { return latex.find(piece) != std::string::npos; };
  const bool fraction = has("\\frac");

  double height = titleHeight + 20;
  height += has("\\\\") ? 100 : 56;
  // Splitting at every line break: more than two rows add room.
  size_t rows = 1;
  // Counts each "\\" line break without overlap, searching again two characters on; "a\\b\\c"
  // makes 3 rows and adds 20.
  for (size_t at = latex.find("\\\\"); at != std::string::npos; at = latex.find("\\\\", at + 2)) ++rows;
  if (rows > 2) height += 20;
  if (fraction) height += 30;
  if (has("{\\frac")) height += 10;
  if (has("\\sqrt")) height += 10;
  if (has("_")) height += 5;
  if (has("^")) height += fraction ? 15 : 10;
  if (has("\\sum")) height += 20;
  if (has("\\left(")) height += fraction ? 10 : 5;
  if (has("\\prod") && !fraction) height += 20;
  if (has("\\binom") && !fraction) height += 30;
  if (has("\\right)^") && fraction) height += 5;
  return height;
}

}  // namespace acm
