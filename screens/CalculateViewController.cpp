/*
 * Drives the input page. bind wires the layout's outlets and its keypad, delete and calculate
 * actions, and the three fields take the app's own keypad in place of the system keyboard, with
 * this controller as their delegate following which field is current. Each keypad or delete tap
 * rewrites the current field's text and caret in code points, then stores the inputs with relaxed
 * durability; leaving the page stores them with full durability, and loading restores them from
 * the calculation history. Calculating is guarded by app_.isCalculationRunning and runs the solver
 * on the three texts, then either marks the offending field with a localized message or passes the
 * texts to buildCalculation and hands the steps to the solution page.
 */
#include "screens/CalculateViewController.hpp"

#include <iostream>

#include "app/AppContext.hpp"
#include "app/AppFrames.hpp"
#include "app/ColorManager.hpp"
#include "app/Navigation.hpp"
#include "app/ViewManager.hpp"
#include "core/TextTools.hpp"
#include "platform/ui/Utf8.hpp"
#include "screens/SolutionViewController.hpp"
#include "services/RatingPrompt.hpp"
#include "solver/NoluACMethod.hpp"

namespace acm {
namespace {

// Turns the code-point positions start and end into byte offsets with utf8Offset before erasing,
// so multi-byte characters are removed whole.
std::string withoutRange(const std::string& text, size_t start, size_t end) {
  std::string result = text;
  const size_t from = utf8Offset(result, start), to = utf8Offset(result, end);
  result.erase(from, to - from);
  return result;
}

nlohmann::json stepsAsJson(const std::vector<SolutionStep>& steps) {
  nlohmann::json list = nlohmann::json::array();
  // Each step becomes an object with "title" and "latexString" for the analytics event.
  for (const auto& step : steps) list.push_back({{"title", step.title}, {"latexString", step.latexString}});
  return list;
}

}  // namespace

CalculateViewController::CalculateViewController(AppContext& app, const std::string& layout,
                                                 const std::string& identifier)
    : LayoutViewController(app.ui(), app.screenName("CalculateViewController"), layout, identifier), app_(app) {
  Navigation::prepareTabItem(app_, *this, app_.localized("Input", "Pagebar title for main calculate view"), true);
}

void CalculateViewController::bind() {
  outlet("fillInLabel", fillInLabel);
  outlet("bannerBackgroundView", bannerBackgroundView);
  outlet("keypadStackView", keypadStackView);
  outlet("aTextField", aTextField);
  outlet("bTextField", bTextField);
  outlet("cTextField", cTextField);
  outlet("deleteButton", deleteButton);
  outlet("calculateButton", calculateButton);
  // Only a key that is a Button counts, and its title is the value it types.
  action("tappedKeypadButtonWithValue", [this](View& key) {
    if (auto* button = dynamic_cast<Button*>(&key)) tappedKeypadButtonWithValue(button->title());
  });
  action("tappedDeleteButton", [this] { tappedDeleteButton(); });
  action("tappedCalculateButton", [this] { tappedCalculateButton(); });
}

std::vector<TextField*> CalculateViewController::fields() const {
  return {aTextField.get(), bTextField.get(), cTextField.get()};
}

std::array<std::pair<const char*, TextField*>, 3> CalculateViewController::fieldsByKey() const {
  return {{{"a", aTextField.get()}, {"b", bTextField.get()}, {"c", cTextField.get()}}};
}

void CalculateViewController::highlightAll(const Color& color) {
  for (TextField* field : fields()) field->setHighlightColor(color);
}

void CalculateViewController::viewDidLoad() {
  fillInLabel->setText(app_.localized("Fill in your given numbers:", "Fill in your given numbers:"));
  Navigation::prepareTabItem(app_, *this, app_.localized("Input", "Pagebar title for main calculate view"), true);
  setUpToolbar();
  for (TextField* field : fields()) {
    field->setHighlightColor(app_.colors().neutralGray());
    field->setDelegate(this);
    field->setSystemKeyboard(false);
  }
  deleteButton->setImage("backspace");
  calculateButton->setImage("check");
  restoreFields();
  ColorManager::applyThemeRecursively(app_, view());
}

void CalculateViewController::viewWillAppear(bool) { setUpToolbar(); }

void CalculateViewController::viewDidAppear(bool) { RatingPrompt::considerShowing(app_, *this); }

void CalculateViewController::viewWillDisappear(bool) { keepInputs(); }

void CalculateViewController::setUpToolbar() {
  auto* toolbar = ancestor<ToolbarController>();
  if (!toolbar) return;
  // The clear-all button is made once and reused on every later appearance.
  if (!clearAllButton) {
    clearAllButton = makeView<Button>(ui(), name() + "/clearAllButton", ButtonStyle::icon);
    clearAllButton->setAction([this] { handleClearAllButton(); });
    clearAllButton->setAccessibilityIdentifier("toolbarRemoveButton");
  }
  clearAllButton->setTitle(app_.localized("Clear", "Clear"));
  clearAllButton->setTitleColor(app_.colors().lightText());
  toolbar->setTitle(app_.localized("Calculate Title", "Toolbar title for calculate view"));
  // The right views are replaced only when they differ, so repeated appearances leave the toolbar
  // alone.
  if (toolbar->rightViews() != std::vector<std::shared_ptr<View>>{clearAllButton}) toolbar->setRightViews({clearAllButton});
}

// ---- Field editing ---------------------------------------------------------------

void CalculateViewController::didBeginEditing(TextField& field) { currentTextField = &field; }

void CalculateViewController::didChangeSelection(TextField& field) {
  // Selection changes move the current field only while that field has focus.
  if (field.isFocused()) currentTextField = &field;
}

// A page can be closed at any moment, so the inputs are kept as they change
// and not only when the screen goes away.
void CalculateViewController::didChangeText(TextField&) { keepInputs(Durability::relaxed); }

void CalculateViewController::tappedKeypadButtonWithValue(const std::string& title) {
  // Taps are ignored during a calculation and before any field has begun editing.
  if (app_.isCalculationRunning || !currentTextField) return;
  TextField& field = *currentTextField;
  const TextSelection selection = field.selection();
  // d is where the selection started, which is where input goes once the selected range has been
  // removed.
  const size_t d = selection.start;
  std::string text = withoutRange(field.text(), selection.start, selection.end);
  size_t caret = d;

  if (field.isFocused()) {
    if (title == "-") {
      // The minus key toggles the sign: for "-12" with d = 2 it gives "12" with the caret at 1,
      // and for "12" with d = 1 it gives "-12" with the caret at 2.
      if (text.find('-') != std::string::npos) {
        std::erase(text, '-');
        caret = d > 0 ? d - 1 : 0;
      } else {
        text.insert(0, "-");
        caret = d + 1;
      }
    } else {
      // Other keys insert their title at d; for "12" with d = 1 and the key "3" the result is
      // "132" with the caret at 2.
      text.insert(utf8Offset(text, d), title);
      caret = d + 1;
    }
  }
  field.setText(text);
  // Keeps the caret within the text length in code points.
  caret = std::min(caret, utf8Length(text));
  field.setSelection({caret, caret});
  keepInputs(Durability::relaxed);
}

void CalculateViewController::tappedDeleteButton() {
  if (app_.isCalculationRunning || !currentTextField) return;
  TextField& field = *currentTextField;
  const std::string text = field.text();
  if (text.empty()) return;
  const TextSelection selection = field.selection();
  // With the caret at the very start there is nothing before it to delete.
  if (selection.start == 0 && selection.end == 0) return;
  if (selection.start == selection.end) {
    // A bare caret deletes one code point before it: "123" with the caret at 2 becomes "13" with
    // the caret at 1.
    field.setText(withoutRange(text, selection.start - 1, selection.start));
    field.setSelection({selection.start - 1, selection.start - 1});
  } else {
    // A selection is removed whole: "123" with [1, 3) becomes "1" with the caret at 1.
    field.setText(withoutRange(text, selection.start, selection.end));
    field.setSelection({selection.start, selection.start});
  }
  keepInputs(Durability::relaxed);
}

// ---- Calculating -------------------------------------------------------------------

void CalculateViewController::tappedCalculateButton() {
  if (app_.isCalculationRunning) return;
  app_.isCalculationRunning = true;
  // Resets every highlight first, so marks from an earlier error disappear.
  highlightAll(app_.colors().neutralGray());

  const std::string aText = aTextField->text(), bText = bTextField->text(), cText = cTextField->text();
  // Empties the shared string output before the solver writes into it.
  app_.stringOutput().reset();
  NoluACMethod solver(app_.stringOutput(), app_.inputManager());
  SolveResult result = solver.solve(aText, aTextField->tag(), bText, bTextField->tag(), cText, cTextField->tag());

  if (const auto* error = std::get_if<SolveError>(&result)) {
    // An error without a tag is looked up as tag -1. Only a TextField found by the tag leads to a
    // message; otherwise nothing is shown, but the running flag is still cleared.
    View* marked = view().viewWithTag(error->tag.value_or(-1));
    if (auto* field = dynamic_cast<TextField*>(marked)) showError(error->errorKey, {field});
    app_.isCalculationRunning = false;
    return;
  }

  const auto& steps = std::get<SolveSuccess>(result).solutionSteps;
  buildCalculation(app_.calcManager(), aTextField->text(), bTextField->text(), cTextField->text());
  SolutionViewController::showSolution(*this, steps);
  app_.analytics().logEvent("nolu_calculate",
                            {{"solutionSteps", stepsAsJson(steps)}, {"solutionStepsCount", steps.size()}});
  app_.isCalculationRunning = false;
}

void CalculateViewController::showError(const std::string& key, const std::vector<TextField*>& marked) {
  app_.analytics().logEvent("nolu_got_error", {{"error_case", key}});
  // Missing inputs are marked in the warning color and every other key in the error color.
  const bool missing = key == "notEnoughInputValues";
  if (missing) std::clog << "INPUT: NOT ENOUGH INPUT VALUES\n";
  else std::clog << "INPUT ERROR: " << key << '\n';
  for (TextField* field : marked) field->setHighlightColor(missing ? app_.colors().warning() : app_.colors().error());

  // The key may carry parameters after "§" separators.
  const std::vector<std::string> parts = splitDroppingEmpty(key, std::string_view("\u00a7"));
  // An empty key was already logged and highlighted but shows no message.
  if (parts.empty()) return;
  std::string message = app_.localized(parts[0], parts[0]);
  // "K§x" gives the localized K with %0 replaced by x, and "K§x§y" also replaces %1 by y. Any
  // other count of parts leaves the message unsubstituted.
  if (parts.size() == 2) {
    replaceAll(message, "%0", parts[1]);
  } else if (parts.size() == 3) {
    replaceAll(message, "%0", parts[1]);
    replaceAll(message, "%1", parts[2]);
  }
  ViewManager::showMessage(app_, message);
}

void CalculateViewController::handleClearAllButton() {
  app_.analytics().logEvent("tapped_clear");
  highlightAll(app_.colors().neutralGray());
  // Highlights are reset even during a calculation, but nothing else is cleared then.
  if (app_.isCalculationRunning) return;

  auto* tabs = ancestor<TabsController>();
  // The solution page is expected as the second tab page. Without it the clear goes out as a
  // notification, which a loaded SolutionViewController observes.
  auto* solution = tabs && tabs->pages().size() > 1 ? dynamic_cast<SolutionViewController*>(tabs->pages()[1].get())
                                                    : nullptr;
  if (solution) solution->clearSolution();
  else app_.notifications().post(SolutionViewController::kClearNotification);

  for (TextField* field : fields()) {
    field->setText("");
    field->setSelection({0, 0});
  }
  app_.calcManager().setCurrentCalculation(std::nullopt);
  app_.calcManager().setCurrentSelectedCalculation(std::nullopt);
  // Returns to the input tab.
  if (tabs) tabs->select(0);
}

// ---- Carrying the inputs -------------------------------------------------------------

void CalculateViewController::fill(const std::map<std::string, std::string>& inputs) {
  // A key missing from inputs empties its field, and the caret goes to the end of the text in code
  // points.
  for (auto [key, field] : fieldsByKey()) {
    auto found = inputs.find(key);
    field->setText(found == inputs.end() ? "" : found->second);
    const size_t end = utf8Length(field->text());
    field->setSelection({end, end});
  }
}

void CalculateViewController::restoreFields() {
  auto& history = app_.calcManager();
  if (auto selected = history.currentSelectedCalculation()) {
    // A selected calculation is used once and then cleared, so the next restore falls back to the
    // current calculation.
    history.setCurrentSelectedCalculation(std::nullopt);
    fill(selected->inputParameters);
  } else if (auto current = history.currentCalculation()) {
    fill(current->inputParameters);
  }
}

void CalculateViewController::keepInputs(Durability durability) {
  Calculation record;
  for (auto [key, field] : fieldsByKey()) {
    // Empty fields are left out, so the record holds only the keys that have values.
    if (!field->text().empty()) record.inputParameters.emplace(key, field->text());
  }
  app_.calcManager().setCurrentCalculation(record, durability);
}

}  // namespace acm
