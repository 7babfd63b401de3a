/*
 * Tests the input screen and the solution screen as a user meets them. InputScreen drives a field
 * as a person would: it sets the text, focuses the field (the harness blurs the previous one),
 * places the selection, then taps keypad widgets by id. The keypad cases check text and caret
 * after a key at a given selection. Flow tests check what calculate, input errors and clear
 * change: tabs, highlight colours, the message, history, remembered calculations and logged
 * events, reading front() of the log as the last action's event. The solution tests cover
 * row-height estimates, title and formula rendering, clearing, and lazy creation of rows.
 */
#include <gtest/gtest.h>

#include "app/Navigation.hpp"
#include "app/ViewManager.hpp"
#include "platform/ui/Frames.hpp"
#include "platform/ui/Window.hpp"
#include "screens/CalculateViewController.hpp"
#include "screens/SolutionViewController.hpp"
#include "tests/app/AppHarness.hpp"

namespace acm {
namespace {

using testing::AppHarness;

// Types into a field the way a person does: touch the field, place the
// caret, press keys.
struct InputScreen {
  AppHarness& app;

  // find's result is dereferenced unchecked, so the named field must exist on the current screen.
  TextField& field(const std::string& name) { return *app.find<TextField>(name + "TextField"); }
  void setText(const std::string& name, const std::string& text, size_t selStart, size_t selEnd) {
    // The text is set first; focus then blurs any earlier field, and select places the caret in
    // this one, which is the field the keys will then edit.
    app.run([&] { field(name).setText(text); });
    app.focus(app.idOf(name + "TextField"));
    app.select(app.idOf(name + "TextField"), selStart, selEnd);
  }
  void type(const std::string& name, const std::string& text) {
    // Emptying the field with the caret at 0 makes each following key append at the end.
    setText(name, "", 0, 0);
    for (const auto& key : keys(text)) app.tap(app.idOf(key));
  }
  // Each character becomes a key id, either a named one or "key" plus the character: "3/0" becomes
  // key3, keyFraction, key0. A byte with its high bit set starts a two-byte character, so the two
  // bytes of "π" map to keyPi.
  static std::vector<std::string> keys(const std::string& text) {
    static const std::map<std::string, std::string> named = {{"-", "keyMinus"}, {"/", "keyFraction"}, {".", "keyPoint"},
                                                             {"π", "keyPi"},    {"e", "keyE"},        {"x", "keyX"}};
    std::vector<std::string> result;
    for (size_t i = 0; i < text.size();) {
      const size_t length = (static_cast<unsigned char>(text[i]) & 0x80) ? 2 : 1;
      const std::string character = text.substr(i, length);
      auto found = named.find(character);
      result.push_back(found != named.end() ? found->second : "key" + character);
      i += length;
    }
    return result;
  }
  void calculate() { app.tap(app.idOf("keyCalculate")); }
  // Follows the window root's drawer to its toolbar and on to the tabs. Each cast is dereferenced,
  // so that layout is assumed.
  TabsController& tabs() {
    auto* toolbar = dynamic_cast<ToolbarController*>(
        dynamic_cast<NavigationDrawerController*>(Window::of(app.context().ui())->rootViewController())->rootViewController());
    return *dynamic_cast<TabsController*>(toolbar->content());
  }
  // Page 1 of the tabs is the solution screen; page 0 is the input screen.
  SolutionViewController& solution() { return *dynamic_cast<SolutionViewController*>(tabs().pages()[1].get()); }
  std::optional<std::string> message() {
    auto* label = app.find<Label>("window/message");
    return label ? std::optional(label->text()) : std::nullopt;
  }
};

// start and end give the selection before the key; caret is where both ends must sit afterwards.
struct KeyCase {
  const char* text;
  size_t start, end;
  const char* key;
  const char* expected;
  size_t caret;
};

TEST(InputScreen, KeypadEditsAtTheCaret) {
  // Minus toggles the sign of the whole text whatever the caret: "5" at 1 becomes "-5" at 2, "-5"
  // at 2 becomes "5" at 1, and "1/2" at 3 becomes "-1/2" at 4. A selection is replaced ("123" 1–2
  // plus 9 gives "193"). π counts as one caret position, so "2π" at 2 takes 3 after it.
  const KeyCase cases[] = {
      {"5", 1, 1, "keyMinus", "-5", 2},  {"-5", 2, 2, "keyMinus", "5", 1},  {"-5", 0, 0, "keyMinus", "5", 0},
      {"123", 1, 2, "key9", "193", 2},   {"", 0, 0, "key7", "7", 1},        {"12", 0, 0, "keyPi", "π12", 1},
      {"2π", 2, 2, "key3", "2π3", 3},    {"12", 0, 2, "keyMinus", "-", 1}, {"1/2", 3, 3, "keyMinus", "-1/2", 4},
  };
  AppHarness app;
  InputScreen screen{app};
  for (const auto& c : cases) {
    screen.setText("a", c.text, c.start, c.end);
    app.tap(app.idOf(c.key));
    EXPECT_EQ(screen.field("a").text(), c.expected) << c.text << " + " << c.key;
    EXPECT_EQ(screen.field("a").selection(), (TextSelection{c.caret, c.caret})) << c.text << " + " << c.key;
  }
}

TEST(InputScreen, DeleteKeyRemovesTheCharacterBeforeTheCaretOrTheSelection) {
  // Delete removes one character before the caret, and π counts as one character. It removes the
  // whole selection instead when there is one ("123" 1–3 gives "1"). At caret 0 or on empty text,
  // nothing changes.
  const KeyCase cases[] = {
      {"123", 3, 3, "", "12", 2}, {"123", 0, 0, "", "123", 0}, {"123", 1, 3, "", "1", 1},
      {"2π", 2, 2, "", "2", 1},   {"", 0, 0, "", "", 0},
  };
  AppHarness app;
  InputScreen screen{app};
  for (const auto& c : cases) {
    screen.setText("b", c.text, c.start, c.end);
    app.tap(app.idOf("keyDelete"));
    EXPECT_EQ(screen.field("b").text(), c.expected) << c.text;
    EXPECT_EQ(screen.field("b").selection().start, c.caret) << c.text;
  }
}

TEST(InputScreen, KeysDoNothingWithoutAFieldOrWhileCalculating) {
  AppHarness app;
  InputScreen screen{app};
  // With no field touched yet, a key has no target and is ignored.
  app.tap(app.idOf("key1"));
  EXPECT_EQ(screen.field("a").text(), "") << "no field was touched yet";
  screen.setText("a", "4", 1, 1);
  // While the flag is set, digit, delete and calculate are all ignored. History keeps only its
  // single starting entry.
  app.context().isCalculationRunning = true;
  app.tap(app.idOf("key1"));
  app.tap(app.idOf("keyDelete"));
  app.tap(app.idOf("keyCalculate"));
  EXPECT_EQ(screen.field("a").text(), "4");
  EXPECT_EQ(app.context().calcManager().calculations().size(), 1u);
}

TEST(InputScreen, CalculateShowsTheSolutionAndRecordsIt) {
  AppHarness app;
  InputScreen screen{app};
  screen.type("a", "1");
  screen.type("b", "5");
  screen.type("c", "6");
  screen.calculate();

  EXPECT_EQ(screen.tabs().selectedIndex(), 1u);
  auto& solution = screen.solution();
  // Index 0 precedes "Step 1    Your Input" at index 1. Steps 2 to 4 follow, then the Calculate
  // continuation row without a number. That puts step 9, Result, at index 10.
  ASSERT_EQ(solution.solutionSteps.size(), 64u);
  EXPECT_EQ(solution.solutionSteps[10].title, "Step 9    Result");
  EXPECT_TRUE(solution.pageTabItem().enabled);
  EXPECT_EQ(solution.pageTabItem().titleColor, app.context().colors().lightText());
  EXPECT_FALSE(solution.shareButton->isHidden());
  EXPECT_EQ(app.context().calcManager().calculations().front()._latexString, "1x^2 + 5x + 6");
  EXPECT_FALSE(app.context().isCalculationRunning);

  auto events = app.loggedEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().name, "nolu_calculate");
  EXPECT_EQ(events.front().parameters["solutionStepsCount"], 64);
  EXPECT_EQ(events.front().parameters["solutionSteps"][1]["title"], "Step 1    Your Input");
  // After calculating, the page is asked to scroll the solution back to row 0.
  ASSERT_TRUE(std::any_of(app.calls().begin(), app.calls().end(),
                          [](const nlohmann::json& call) { return call["call"] == "scrollTo" && call["args"]["i"] == 0; }));
}

struct ErrorCase {
  const char *a, *b, *c;
  // field is the one to be marked; warning selects the warning colour instead of the error colour.
  const char* field;
  bool warning;
  const char* message;
};

TEST(InputScreen, InputErrorsMarkTheirFieldAndChangeNothingElse) {
  const ErrorCase cases[] = {
      {"1", "", "6", "b", true, "Please fill in this field: a, b and c are all needed."},
      {"1", "5", "3/0", "c", false, "The denominator is zero. Dividing by zero is not defined."},
      {"2ππ", "5", "6", "a", false, "Use π or e at most once in each number."},
  };
  // Each case uses a fresh instance, so history and the event log start as on first launch.
  for (const auto& c : cases) {
    AppHarness app;
    InputScreen screen{app};
    screen.type("a", c.a);
    screen.type("b", c.b);
    screen.type("c", c.c);
    screen.calculate();
    auto& colors = app.context().colors();
    for (const char* name : {"a", "b", "c"}) {
      // Only the failing field is coloured, with warning for an empty field and error otherwise.
      // The other two return to neutral gray.
      const Color expected = std::string(name) == c.field ? (c.warning ? colors.warning() : colors.error()) : colors.neutralGray();
      EXPECT_EQ(screen.field(name).highlightColor(), expected) << c.a << "|" << c.b << "|" << c.c << " field " << name;
    }
    EXPECT_EQ(screen.message(), c.message);
    EXPECT_EQ(screen.tabs().selectedIndex(), 0u);
    EXPECT_EQ(app.context().calcManager().calculations().size(), 1u) << "no history entry";
    EXPECT_EQ(app.loggedEvents().front().name, "nolu_got_error");
    EXPECT_FALSE(app.context().isCalculationRunning);
  }
}

TEST(InputScreen, ClearAllResetsFieldsSolutionAndRememberedRecords) {
  AppHarness app;
  InputScreen screen{app};
  screen.type("a", "1");
  screen.type("b", "5");
  screen.type("c", "6");
  screen.calculate();
  // A current calculation is set by hand so the test can check that clearing forgets it too.
  app.run([&] { app.context().calcManager().setCurrentCalculation(*Calculation::fromTexts("1", "2", "3")); });

  // Clearing empties the three fields and the solution, disables the solution tab, removes the
  // table footer, returns to the input tab and drops both remembered calculations.
  app.tap(app.idOf("toolbarRemoveButton"));
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(screen.field(name).text(), "");
  EXPECT_TRUE(screen.solution().solutionSteps.empty());
  EXPECT_FALSE(screen.solution().pageTabItem().enabled);
  EXPECT_EQ(screen.solution().tableView->tableFooterView(), nullptr);
  EXPECT_EQ(screen.tabs().selectedIndex(), 0u);
  EXPECT_FALSE(app.context().calcManager().currentCalculation());
  EXPECT_FALSE(app.context().calcManager().currentSelectedCalculation());
  EXPECT_EQ(app.loggedEvents().front().name, "tapped_clear");
}

TEST(InputScreen, ClearAllWhileCalculatingOnlyResetsTheMarks) {
  AppHarness app;
  InputScreen screen{app};
  screen.type("a", "7");
  app.run([&] { screen.field("a").setHighlightColor(app.context().colors().error()); });
  // While a calculation runs, clearing only resets the highlight: the text stays, and the tap is
  // still logged.
  app.context().isCalculationRunning = true;
  app.tap(app.idOf("toolbarRemoveButton"));
  EXPECT_EQ(screen.field("a").text(), "7");
  EXPECT_EQ(screen.field("a").highlightColor(), app.context().colors().neutralGray());
  EXPECT_EQ(app.loggedEvents().front().name, "tapped_clear");
}

TEST(InputScreen, InputsSurviveAFreshScreenAndARestart) {
  testing::TemporaryDirectory directory;
  {
    AppHarness app({}, &directory.path());
    InputScreen screen{app};
    screen.type("a", "1");
    screen.type("b", "2");
    screen.type("c", "3");
    // The menu's Calculate row builds a fresh input screen.
    app.run([&] {
      auto& drawer = *dynamic_cast<NavigationDrawerController*>(Window::of(app.context().ui())->rootViewController());
      Navigation::showCalculation(app.context(), *drawer.rootViewController());
    });
    InputScreen fresh{app};
    EXPECT_EQ(fresh.field("a").text(), "1");
    EXPECT_EQ(fresh.field("c").text(), "3");
  }
  AppHarness restarted({}, &directory.path());
  InputScreen screen{restarted};
  EXPECT_EQ(screen.field("a").text(), "1");
  EXPECT_EQ(screen.field("b").text(), "2");
  EXPECT_EQ(screen.field("c").text(), "3");
}

TEST(InputScreen, ChosenHistoryEntryFillsTheFieldsOnce) {
  testing::TemporaryDirectory directory;
  {
    AppHarness app({}, &directory.path());
    // The first instance stores a chosen history entry. The next launch fills the fields from it
    // and then clears it, so the entry is used only once.
    app.run([&] { app.context().calcManager().setCurrentSelectedCalculation(*Calculation::fromTexts("4", "4", "1")); });
  }
  AppHarness app({}, &directory.path());
  InputScreen screen{app};
  EXPECT_EQ(screen.field("a").text(), "4");
  EXPECT_EQ(screen.field("c").text(), "1");
  EXPECT_FALSE(app.context().calcManager().currentSelectedCalculation()) << "taken over";
}

TEST(SolutionScreen, EstimatedRowHeights) {
  // From the first four cases, an empty row is 54, a title adds 42 and a non-empty formula adds
  // 10.
  const std::tuple<const char*, const char*, double> cases[] = {
      {"Step 1", "x^2+5x+6", 106},
      {"", "x^2+5x+6", 64},
      {"Step 1", "", 96},
      {"", "", 54},
      {"T", "\\begin{eqalign} a \\\\ b \\\\ c \\end{eqalign}", 20 + 20 + 100 + 20},
      {"T", "\\frac{1}{2}x^2 + \\left(3\\right)", 20 + 20 + 56 + 30 + 15 + 10},
      {"T", "{\\frac{1}{2}}_1 \\sqrt{2} \\sum \\prod \\binom", 20 + 20 + 56 + 30 + 10 + 10 + 5 + 20},
      {"T", "\\prod \\binom \\left(x\\right)^2", 20 + 20 + 56 + 10 + 5 + 20 + 30},
      {"T", "\\frac{1}{2}\\left(x\\right)^2", 20 + 20 + 56 + 30 + 15 + 10 + 5},
  };
  for (auto [title, latex, expected] : cases) {
    EXPECT_EQ(SolutionViewController::estimatedStepRowHeight({title, latex}), expected) << title << " | " << latex;
  }
}

TEST(SolutionScreen, TitlesAndFormulasOfTheStepRows) {
  AppHarness app;
  InputScreen screen{app};
  app.run([&] {
    // A title ending in "#bold" is shown without the suffix in the heavy font, with a bold run.
    // "#bold" elsewhere stays literal in the book font, and an empty title hides the title line.
    SolutionViewController::showSolution(screen.tabs(), {{"Step 1    Insert#bold", "(2)(3)"},
                                                         {"", "x"},
                                                         {"a #bold b", "1.0x"}});
  });
  auto& table = *screen.solution().tableView;
  auto row = [&](size_t index) { return table.cellForRow({0, index}); };
  auto* boldTitle = dynamic_cast<Label*>(row(0)->subviews()[0]->subviews()[0].get());
  EXPECT_EQ(boldTitle->text(), "Step 1    Insert");
  EXPECT_EQ(boldTitle->property("font")[0], "Avenir-Heavy");
  EXPECT_EQ(boldTitle->property("runs")[0]["bold"], true);
  EXPECT_TRUE(row(1)->subviews()[0]->isHidden()) << "a continuation has no title line";
  auto* plainTitle = dynamic_cast<Label*>(row(2)->subviews()[0]->subviews()[0].get());
  EXPECT_EQ(plainTitle->text(), "a #bold b");
  EXPECT_EQ(plainTitle->property("font")[0], "Avenir-Book");
  auto* formula = dynamic_cast<LatexLabel*>(row(0)->subviews()[1]->subviews()[0].get());
  // Parentheses are rewritten to \left( and \right) before the formula is typeset.
  EXPECT_EQ(formula->latex(), "\\left(2\\right)\\left(3\\right)") << "polished before typesetting";
}

TEST(SolutionScreen, StartsEmptyAndEmptiesOnTheClearNotification) {
  AppHarness app;
  InputScreen screen{app};
  auto& solution = screen.solution();
  EXPECT_FALSE(solution.pageTabItem().enabled);
  EXPECT_EQ(solution.pageTabItem().titleColor, app.context().colors().disabledText());
  EXPECT_TRUE(solution.shareButton->isHidden());
  EXPECT_EQ(solution.tableView->itemCount(), 0u);

  app.run([&] { SolutionViewController::showSolution(screen.tabs(), {{"Step 1", "x"}}); });
  EXPECT_EQ(solution.tableView->itemCount(), 1u);
  // The clear notification empties the table, disables the tab and removes the footer, as Clear
  // All does.
  app.run([&] { app.context().notifications().post(SolutionViewController::kClearNotification); });
  EXPECT_EQ(solution.tableView->itemCount(), 0u);
  EXPECT_FALSE(solution.pageTabItem().enabled);
  EXPECT_EQ(solution.tableView->tableFooterView(), nullptr);
}

// 50,000 further factorizations cost what the rows on screen cost.
TEST(SolutionScreen, LongSolutionsBuildOnlyVisibleRows) {
  AppHarness app;
  InputScreen screen{app};
  std::vector<SolutionStep> steps(50000, SolutionStep{"", "\\quad ... = (1x + 2)(1x + 3)"});
  app.run([&] { SolutionViewController::showSolution(screen.tabs(), steps); });
  auto& table = *screen.solution().tableView;
  EXPECT_EQ(table.itemCount(), 50000u);
  // At first only the initial items plus the overscan, and one more, have cells. After rows
  // 40000–40012 (13 rows) are reported visible, cells cover them plus the overscan on both sides,
  // starting at 40000 minus the overscan.
  EXPECT_LE(table.rowsWithCells().size(), TableView::kInitialItems + TableView::kOverscan + 1);
  app.send({{"ev", "visible"}, {"id", table.id()}, {"first", 40000}, {"last", 40012}});
  const auto rows = table.rowsWithCells();
  EXPECT_LE(rows.size(), 13u + 2 * TableView::kOverscan);
  EXPECT_EQ(rows.front().row, 40000 - TableView::kOverscan);
}

}  // namespace
}  // namespace acm
