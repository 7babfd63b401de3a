/*
 * Tests the app shell through headless AppHarness instances: state kept across launches, the menu
 * drawer and its scrim, the loading overlay, the timed message, screen construction from layouts,
 * the colour palette, and the page protocol. Tests that need persistence share one
 * TemporaryDirectory and create instances one after another, so each later instance reads what an
 * earlier one stored. The protocol tests compare the harness's patch-built copy of the page with
 * fresh snapshots. This checks that refused events change nothing and that patches alone rebuild
 * the tree.
 */
#include <gtest/gtest.h>

#include "app/ColorManager.hpp"
#include "app/Navigation.hpp"
#include "app/ScreenRegistry.hpp"
#include "app/ViewManager.hpp"
#include "platform/ui/Frames.hpp"
#include "platform/ui/Window.hpp"
#include "screens/CalculateViewController.hpp"
#include "screens/SolutionViewController.hpp"
#include "tests/app/AppHarness.hpp"

namespace acm {
namespace {

using testing::AppHarness;

// The cast result is dereferenced unchecked, so callers rely on the window's root controller being
// the navigation drawer.
NavigationDrawerController& drawer(AppHarness& app) {
  return *dynamic_cast<NavigationDrawerController*>(Window::of(app.context().ui())->rootViewController());
}

// Keeps the order loggedEvents returns; the check below uses two equal names, so that order does
// not matter there.
std::vector<std::string> eventNames(AppHarness& app) {
  std::vector<std::string> names;
  for (const auto& event : app.loggedEvents()) names.push_back(event.name);
  return names;
}

TEST(AppShell, FirstStartIsRecordedOnce) {
  testing::TemporaryDirectory directory;
  std::optional<PropertyList::Date> first;
  {
    AppHarness app({}, &directory.path());
    first = app.context().userDefaults().date("firstAppStartAt");
    ASSERT_TRUE(first);
  }
  AppHarness again({}, &directory.path());
  EXPECT_EQ(again.context().userDefaults().date("firstAppStartAt"), first);
}

TEST(AppShell, ExampleReturnsAfterDeletionAndIsNeverDoubled) {
  testing::TemporaryDirectory directory;
  const std::string exampleLine = Calculation::exampleCalculation()._latexString;
  {
    AppHarness app({}, &directory.path());
    auto history = app.context().calcManager().calculations();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]._latexString, exampleLine);
    // The new calculation sits above the example, so index 1 is the example. That is why the next
    // launch shows two entries with the example restored at the top.
    app.run([&] {
      buildCalculation(app.context().calcManager(), "1", "5", "6");
      app.context().calcManager().removeCalculation(1);
    });
  }
  {
    AppHarness app({}, &directory.path());
    auto history = app.context().calcManager().calculations();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]._latexString, exampleLine) << "the deleted example is back on top";
  }
  AppHarness app({}, &directory.path());
  EXPECT_EQ(app.context().calcManager().calculations().size(), 2u) << "a kept example is not added twice";
}

TEST(AppShell, MenuButtonOpensTheDrawerUnlessACalculationRuns) {
  AppHarness app;
  const std::string menu = app.idOf("menuButton");
  // While the flag is set, the tap is still accepted with ok, and it is logged, but the drawer
  // stays shut. That is why both taps appear in the event log.
  app.context().isCalculationRunning = true;
  EXPECT_EQ(app.tap(menu), AppCore::Status::ok);
  EXPECT_FALSE(drawer(app).isOpened());
  app.context().isCalculationRunning = false;
  app.tap(menu);
  EXPECT_TRUE(drawer(app).isOpened());
  EXPECT_EQ(eventNames(app), (std::vector<std::string>{"tapped_menu_button", "tapped_menu_button"}));
  app.tap(app.idOf("scrim"));
  EXPECT_FALSE(drawer(app).isOpened()) << "the scrim closes the menu";
}

TEST(AppShell, LoadingOverlayIsAddedOnceAndRemoved) {
  AppHarness app;
  // Overlays are counted by their tag among the window's direct subviews. The second show call
  // must not add another one.
  auto overlays = [&] {
    size_t count = 0;
    for (const auto& child : Window::of(app.context().ui())->subviews()) count += child->tag() == ViewManager::kLoadingOverlayTag;
    return count;
  };
  app.run([&] {
    ViewManager::showLoadingOverlay(app.context());
    ViewManager::showLoadingOverlay(app.context());
  });
  EXPECT_EQ(overlays(), 1u);
  app.run([&] { ViewManager::hideLoadingOverlay(app.context()); });
  EXPECT_EQ(overlays(), 0u);
}

TEST(AppShell, TransientMessageFadesAfterThreeSeconds) {
  AppHarness app;
  app.run([&] { ViewManager::showMessage(app.context(), "Fill in b"); });
  auto* message = app.find<Label>("window/message");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), "Fill in b");
  // At 2.9 s no browser call exists yet. By 3.1 s exactly one animate call with duration 2 is
  // waiting, and answering it removes the label.
  app.advance(std::chrono::milliseconds(2900));
  EXPECT_TRUE(app.calls().empty());
  app.advance(std::chrono::milliseconds(200));
  ASSERT_EQ(app.calls().size(), 1u);
  EXPECT_EQ(app.calls()[0]["call"], "animate");
  EXPECT_EQ(app.calls()[0]["args"]["duration"], 2);
  app.answerCalls();
  EXPECT_FALSE(app.find<Label>("window/message")) << "gone when the fade ends";

  // A page that never answers still loses the message.
  app.run([&] { ViewManager::showMessage(app.context(), "again"); });
  // No answer is sent this time. The label must still be gone 5.6 s after showing, so removal does
  // not wait for the page.
  app.advance(std::chrono::milliseconds(5600));
  EXPECT_FALSE(app.find<Label>("window/message"));
}

TEST(AppShell, ShowCalculationBuildsAFreshInputScreenEachTime) {
  AppHarness app;
  std::vector<const ViewController*> inputScreens;
  // Each round rebuilds the tab pages. The solution page starts empty and the drawer ends closed,
  // and the two rounds must hold different input-screen objects.
  for (int round = 0; round < 2; ++round) {
    app.run([&] {
      auto* toolbar = dynamic_cast<ToolbarController*>(drawer(app).rootViewController());
      Navigation::showCalculation(app.context(), *toolbar);
    });
    auto* toolbar = dynamic_cast<ToolbarController*>(drawer(app).rootViewController());
    auto* tabs = dynamic_cast<TabsController*>(toolbar->content());
    ASSERT_TRUE(tabs);
    inputScreens.push_back(tabs->pages()[0].get());
    auto* solution = dynamic_cast<SolutionViewController*>(tabs->pages()[1].get());
    ASSERT_TRUE(solution);
    EXPECT_TRUE(solution->solutionSteps.empty());
    EXPECT_FALSE(drawer(app).isOpened());
  }
  EXPECT_NE(inputScreens[0], inputScreens[1]);
}

TEST(Palette, HexStringTruncatesComponents) {
  // Components are truncated, not rounded. For example, 0.5·255 = 127.5 gives 7f, 0.47·255 =
  // 119.85 gives 77, and 0.22·255 = 56.1 gives 38.
  EXPECT_EQ(ColorManager::hexString(Color::rgb(1, 0, 0)), "#ff0000");
  EXPECT_EQ(ColorManager::hexString(Color::rgb(0.5, 0.5, 0.5)), "#7f7f7f");
  EXPECT_EQ(ColorManager::hexString(Color::rgb(0.22, 0.47, 0.42)), "#38776b");
}

TEST(Palette, DarkAppearanceScalesBarBrightness) {
  const Color bar = Color::rgb(0.22, 0.47, 0.42);
  AppHarness light;
  EXPECT_EQ(light.context().colors().barBackground(), bar);
  // Dark appearance multiplies the bar's brightness by 0.7 and leaves hue and saturation alone.
  // Black has brightness 0, so it stays black.
  AppHarness dark(DeviceTraits{.dark = true});
  const auto adjusted = dark.context().colors().barBackground().hsb();
  EXPECT_NEAR(adjusted.brightness, bar.hsb().brightness * 0.7, 1e-12);
  EXPECT_NEAR(adjusted.hue, bar.hsb().hue, 1e-12);
  EXPECT_NEAR(adjusted.saturation, bar.hsb().saturation, 1e-12);
  EXPECT_EQ(ColorManager::darkModeAdjusted(Color::rgb(0, 0, 0), 0.7, true), Color::rgb(0, 0, 0));
}

// Colours computed once stay for the rest of the run.
TEST(Palette, KeepsComputedColoursWhenTheAppearanceChanges) {
  AppHarness app;
  const Color before = app.context().colors().barBackground();
  // Switching to dark after the colour was read leaves it unchanged, while the page's own dark
  // property updates.
  app.send({{"ev", "appearance"}, {"dark", true}});
  EXPECT_EQ(app.context().colors().barBackground(), before);
  EXPECT_TRUE(app.page()["p"]["dark"].get<bool>()) << "the page itself follows";
}

TEST(AppShell, EveryLayoutSceneBuildsWithItsScreen) {
  AppHarness app;
  app.run([&] {
    // Scene classes ending in "Cell" are built directly as widgets; all others go through
    // ScreenRegistry and also load their view. Unknown scene or layout names must throw
    // LayoutError.
    for (const auto& [layout, scene] : Layouts::allScenes()) {
      const std::string controllerClass = Layouts::sceneClass(layout, scene);
      if (controllerClass.ends_with("Cell")) {
        EXPECT_NO_THROW(Layouts::instantiate(app.context().ui(), layout, scene, "check/" + scene)) << scene;
        continue;
      }
      std::shared_ptr<ViewController> screen;
      EXPECT_NO_THROW(screen = ScreenRegistry::instantiate(app.context(), layout, scene)) << scene;
      if (screen) EXPECT_NO_THROW(screen->view()) << scene;
    }
    EXPECT_THROW(ScreenRegistry::instantiate(app.context(), "Main", "NoSuchScene"), LayoutError);
    EXPECT_THROW(ScreenRegistry::instantiate(app.context(), "NoSuchLayout", "CalculateViewController"), LayoutError);
  });
}

TEST(Protocol, RefusedEventsChangeNothing) {
  AppHarness app;
  const nlohmann::json before = app.snapshotNow();
  const std::string field = app.idOf("aTextField");
  // These events are refused: a tap on an unknown or missing id, an edit whose start is a string
  // or exceeds end, a negative selection, a non-numeric width, a non-boolean dark flag, and a
  // result without ok. Each must return its status and leave the snapshot as before.
  const std::pair<nlohmann::json, AppCore::Status> cases[] = {
      {{{"ev", "tap"}, {"id", "nobody"}}, AppCore::Status::unknownWidget},
      {{{"ev", "tap"}}, AppCore::Status::unknownWidget},
      {{{"ev", "edit"}, {"id", field}, {"start", "0"}, {"end", 0}, {"text", "1"}}, AppCore::Status::malformed},
      {{{"ev", "edit"}, {"id", field}, {"start", 2}, {"end", 1}, {"text", "1"}}, AppCore::Status::malformed},
      {{{"ev", "select"}, {"id", field}, {"sel", {-1, 0}}}, AppCore::Status::malformed},
      {{{"ev", "viewport"}, {"w", "wide"}, {"h", 3}}, AppCore::Status::malformed},
      {{{"ev", "appearance"}, {"dark", 1}}, AppCore::Status::malformed},
      {{{"ev", "result"}, {"req", "x"}}, AppCore::Status::malformed},
  };
  for (const auto& [event, status] : cases) EXPECT_EQ(app.send(event), status) << event.dump();
  EXPECT_EQ(app.snapshotNow(), before);
}

// The page's tree, built from the first snapshot and every patch since,
// equals a fresh snapshot of the app.
TEST(Protocol, PatchesReproduceTheTree) {
  AppHarness app;
  const std::string a = app.idOf("aTextField");
  app.focus(a);
  app.select(a, 0, 0);
  // With the caret at 0, key1 gives "1", keyMinus toggles the leading sign to "-1", and key5 gives
  // "-15". The menu and scrim taps then open and close the drawer.
  for (const char* key : {"key1", "keyMinus", "key5"}) app.tap(app.idOf(key));
  app.tap(app.idOf("menuButton"));
  app.tap(app.idOf("scrim"));
  app.focus(app.idOf("bTextField"));
  app.select(app.idOf("bTextField"), 0, 0);
  app.tap(app.idOf("key5"));
  app.focus(app.idOf("cTextField"));
  app.select(app.idOf("cTextField"), 0, 0);
  app.tap(app.idOf("key6"));
  app.tap(app.idOf("keyCalculate"));
  const std::string table = app.idOf("solutionTable");
  // Reporting rows 3 to 9 as visible makes the table build cells for them, so their patches are
  // part of the replay.
  app.send({{"ev", "visible"}, {"id", table}, {"first", 3}, {"last", 9}});
  // findNode takes a mutable tree while page() is const, so the node is only read here.
  const nlohmann::json* tableNode = testing::findNode(const_cast<nlohmann::json&>(app.page()), table);
  ASSERT_TRUE(tableNode && tableNode->contains("rows")) << "the calculation filled the solution table";
  EXPECT_EQ((*tableNode)["p"]["count"], 64);
  app.run([&] { ViewManager::showMessage(app.context(), "hello"); });
  // Six seconds let the message's timers run before the replayed and fresh trees are compared.
  app.advance(std::chrono::seconds(6));
  const nlohmann::json replayed = testing::withoutRows(app.page());
  EXPECT_EQ(replayed, testing::withoutRows(app.snapshotNow()));
}

}  // namespace
}  // namespace acm
