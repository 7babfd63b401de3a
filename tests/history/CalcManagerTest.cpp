/*
 * Tests CalcManager's history against a DefaultsDatabase in a temporary directory, with every
 * manager working on one device key. The History fixture opens the database and builds a manager.
 * restart throws both away and reopens them, so only what reached the store carries over.
 * storedLines reads through a separate manager, so the checks see the persisted list and not the
 * first manager's memory. The tests cover ordering and merging of equal lines, index bounds for
 * move and remove, clearing, persistence of the current and selected records, damaged stored
 * values, migration by version key, one manager per device, and buildCalculation.
 */
#include <gtest/gtest.h>

#include "history/CalcManager.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm {
namespace {

// Builds a record from three coefficient texts, with b and c defaulting to "1". The optional from
// fromTexts is dereferenced unchecked, so callers must pass texts that parse; record("2") gives
// the line "2x^2 +x + 1", as later expectations show.
Calculation record(const std::string& a, const std::string& b = "1", const std::string& c = "1") {
  return *Calculation::fromTexts(a, b, c);
}

// Reduces records to their _latexString so order and contents compare as plain strings.
std::vector<std::string> lines(const std::vector<Calculation>& records) {
  std::vector<std::string> result;
  for (const auto& r : records) result.push_back(r._latexString);
  return result;
}

class History : public ::testing::Test {
 protected:
  // Every test starts with an open database and a manager built on it.
  History() { restart(); }

  // A new process on the same data directory: nothing survives but the store.
  void restart() {
    // The old manager goes before a new database handle is opened, so none of its in-memory list
    // survives into the new state.
    manager.reset();
    database.reset();
    database = DefaultsDatabase::open(directory.path());
    // An ASSERT in a helper returns from restart only, not from the test that called it.
    ASSERT_TRUE(database);
    manager = std::make_shared<CalcManager>(UserDefaults(database, "device-1"));
  }
  // The lines as stored, read through a second manager.
  std::vector<std::string> storedLines() {
    // A temporary second manager loads the list from the store, so the result reflects what was
    // written.
    return lines(CalcManager(UserDefaults(database, "device-1")).calculations());
  }
  // Gives direct access to this device's stored keys, bypassing the manager.
  UserDefaults defaults() { return UserDefaults(database, "device-1"); }

  testing::TemporaryDirectory directory;
  std::shared_ptr<DefaultsDatabase> database;
  std::shared_ptr<CalcManager> manager;
};

// Building a manager with no stored list writes an empty array under kCalculationsKey, rather than
// leaving the key absent.
TEST_F(History, FirstUseStoresAnEmptyList) {
  EXPECT_TRUE(manager->calculations().empty());
  auto stored = defaults().array(CalcManager::kCalculationsKey);
  ASSERT_TRUE(stored) << "a missing list is written back empty";
  EXPECT_TRUE(stored->empty());
}

// An entry whose line equals an existing one is not duplicated. It moves to the top and takes the
// new inputParameters, so the list becomes "1", "3", "2" with three entries and a top input of
// "1.0".
TEST_F(History, AddingMovesAnEqualEntryToTheTopWithTheNewInputs) {
  manager->addCalculation(record("1"), true);
  manager->addCalculation(record("2"), true);
  manager->addCalculation(record("3"), true);
  Calculation again = record("1");
  again.inputParameters["a"] = "1.0";  // same line, other typing
  manager->addCalculation(again, true);
  auto records = manager->calculations();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].inputParameters.at("a"), "1.0");
  EXPECT_EQ(lines(records), storedLines());
}

// Trace: the example goes in first, then "1" goes on top. The typed 0.25/1.5/2.25 entry has the
// example's line and the second example is the same, so with false neither adds nor moves anything
// and the example stays second.
TEST_F(History, ExampleIsAddedOnceWhereverItsLineIs) {
  manager->addCalculation(Calculation::exampleCalculation(), false);
  manager->addCalculation(record("1"), true);
  manager->addCalculation(record("0.25", "1.5", "2.25"), false);
  manager->addCalculation(Calculation::exampleCalculation(), false);
  EXPECT_EQ(lines(manager->calculations()), (std::vector<std::string>{"1x^2 +x + 1", "0.25x^2 + 1.5x + 2.25"}));
}

TEST_F(History, MoveAndRemoveFollowTheTableViewIndexes) {
  // Each case is (from, to, expected order) applied to e0, e1, e2, e3. For example, (3, 1) takes
  // e3 out and reinserts it at index 1, giving e0, e3, e1, e2. An index of 4 on either side is
  // past the end and changes nothing.
  const std::tuple<size_t, size_t, std::vector<std::string>> cases[] = {
      {0, 3, {"e1", "e2", "e3", "e0"}},
      {3, 1, {"e0", "e3", "e1", "e2"}},
      {2, 2, {"e0", "e1", "e2", "e3"}},
      {4, 0, {"e0", "e1", "e2", "e3"}},  // outside the list: nothing changes
      {0, 4, {"e0", "e1", "e2", "e3"}},
  };
  for (const auto& [from, to, expected] : cases) {
    // Each case starts from an empty list. Adding e3, e2, e1, e0 each on top leaves them in the
    // order e0..e3.
    manager->clearCalculations();
    for (const char* name : {"e3", "e2", "e1", "e0"}) {
      Calculation entry;
      entry._latexString = name;
      manager->addCalculation(entry, true);
    }
    manager->moveCalculation(from, to);
    EXPECT_EQ(lines(manager->calculations()), expected) << from << " -> " << to;
    EXPECT_EQ(storedLines(), expected) << from << " -> " << to;
  }
  // The last case left e0..e3 unchanged, so removing index 1 drops e1.
  manager->removeCalculation(1);
  manager->removeCalculation(7);  // outside the list: nothing changes
  EXPECT_EQ(storedLines(), (std::vector<std::string>{"e0", "e2", "e3"}));
}

// Clearing writes an empty array rather than deleting the key.
TEST_F(History, ClearLeavesAnEmptyStoredList) {
  manager->addCalculation(record("1"), true);
  manager->clearCalculations();
  EXPECT_TRUE(manager->calculations().empty());
  auto stored = defaults().array(CalcManager::kCalculationsKey);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->empty());
}

// After a restart the list keeps its newest-first order, and both the current and the selected
// record read back equal. Setting the selected record to nullopt removes its stored object, while
// the current record stays.
TEST_F(History, RestartKeepsTheListAndTheTwoRecords) {
  manager->addCalculation(record("1"), true);
  manager->addCalculation(record("2"), true);
  manager->setCurrentCalculation(record("5", "6", "7"));
  manager->setCurrentSelectedCalculation(record("1"));
  restart();
  EXPECT_EQ(lines(manager->calculations()), (std::vector<std::string>{"2x^2 +x + 1", "1x^2 +x + 1"}));
  EXPECT_EQ(manager->currentCalculation(), record("5", "6", "7"));
  EXPECT_EQ(manager->currentSelectedCalculation(), record("1"));

  manager->setCurrentSelectedCalculation(std::nullopt);
  EXPECT_FALSE(defaults().object(CalcManager::kSelectedKey)) << "a cleared record has no stored entry";
  restart();
  EXPECT_FALSE(manager->currentSelectedCalculation());
  EXPECT_TRUE(manager->currentCalculation());
}

// Each key holds a value of the wrong kind. A string as the list gives an empty history and is
// rewritten as an array. An array as the current record gives none. A dictionary with a non-text
// line still loads, as a record whose line is empty.
TEST_F(History, DamagedValuesFallBack) {
  auto store = defaults();
  store.set(CalcManager::kCalculationsKey, PropertyList("not a list"));
  store.set(CalcManager::kCurrentKey, PropertyList(PropertyList::Array{}));
  store.set(CalcManager::kSelectedKey, PropertyList(PropertyList::Dictionary{{"_latexString", 3}}));
  restart();
  EXPECT_TRUE(manager->calculations().empty());
  EXPECT_TRUE(defaults().array(CalcManager::kCalculationsKey)) << "rewritten as an empty list";
  EXPECT_FALSE(manager->currentCalculation());
  ASSERT_TRUE(manager->currentSelectedCalculation());
  EXPECT_EQ(manager->currentSelectedCalculation()->_latexString, "");
}

// One stray element must not cost the rest of the history.
TEST_F(History, StrayElementOfTheListIsPassedOver) {
  // The integer in the middle is skipped, and the two dictionaries load in their stored order.
  PropertyList::Array stored = {PropertyList(record("1").asDictionary()), PropertyList(42),
                                PropertyList(record("2").asDictionary())};
  defaults().set(CalcManager::kCalculationsKey, PropertyList(stored));
  restart();
  EXPECT_EQ(lines(manager->calculations()), (std::vector<std::string>{"1x^2 +x + 1", "2x^2 +x + 1"}));
}

// With no version key and with version 0, migration keeps the single entry. Version -1 clears the
// list both in memory and in the store, and writes version 0.
TEST_F(History, MigrationDropsOnlyOlderFormats) {
  manager->addCalculation(record("1"), true);
  for (std::optional<std::int64_t> version : {std::optional<std::int64_t>(), std::optional<std::int64_t>(0)}) {
    if (version) defaults().set(CalcManager::kVersionKey, PropertyList(*version));
    manager->migrateHistoryIfNeeded();
    EXPECT_EQ(manager->calculations().size(), 1u);
  }
  defaults().set(CalcManager::kVersionKey, PropertyList(std::int64_t{-1}));
  manager->migrateHistoryIfNeeded();
  EXPECT_TRUE(manager->calculations().empty());
  EXPECT_TRUE(storedLines().empty());
  EXPECT_EQ(defaults().integer(CalcManager::kVersionKey), 0);
}

// shared hands back the same manager for the same database and device. A different device sees its
// own empty list, and device-a's entry reaches the store.
TEST_F(History, DevicesHaveTheirOwnHistoriesAndOneManagerEach) {
  auto first = CalcManager::shared(database, "device-a");
  auto second = CalcManager::shared(database, "device-b");
  EXPECT_EQ(CalcManager::shared(database, "device-a"), first);
  first->addCalculation(record("1"), true);
  EXPECT_TRUE(second->calculations().empty());
  EXPECT_EQ(CalcManager(UserDefaults(database, "device-a")).calculations().size(), 1u);
}

// Typing 1, 5, 6 a second time moves that line back on top, so two entries remain. The unparseable
// "1/0" returns false and adds nothing.
TEST_F(History, BuildCalculationAddsTheTypedTextsOnTop) {
  EXPECT_TRUE(buildCalculation(*manager, "1", "5", "6"));
  EXPECT_TRUE(buildCalculation(*manager, "1", "-5", "6"));
  EXPECT_TRUE(buildCalculation(*manager, "1", "5", "6"));
  EXPECT_EQ(storedLines(), (std::vector<std::string>{"1x^2 + 5x + 6", "1x^2 -5x + 6"}));
  EXPECT_FALSE(buildCalculation(*manager, "1", "1/0", "6"));
  EXPECT_EQ(manager->calculations().size(), 2u);
}

}  // namespace
}  // namespace acm
