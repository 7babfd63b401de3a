/*
 * Tests the history command, which lists, moves, removes and clears saved calculations stored per
 * device in a data directory. solveAndSave runs the solve command in JSON mode with saving on to
 * fill the store; it discards that command's output but keeps its errors. history runs one action
 * with optional entry numbers, counted from 1, and clears both streams first. Entries are listed
 * newest first, and each action that changes them prints the new list.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/HistoryCommand.hpp"
#include "cli/SolveCommand.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm {
namespace {

class HistoryCommand : public ::testing::Test {
 protected:
  int history(std::string action, std::vector<size_t> numbers = {}, std::string device = "local") {
    out.str("");
    err.str("");
    // The options are passed by position: directory, device, action, then numbers.
    return runHistory({directory.path(), std::move(device), std::move(action), std::move(numbers)}, out, err);
  }
  int solveAndSave(std::array<std::string, 3> texts, std::string device = "local") {
    std::ostringstream ignored;
    return runSolve({.texts = std::move(texts),
                     .format = SolveFormat::json,
                     .saveToDataDirectory = directory.path(),
                     .device = std::move(device)},
                    ignored, err);
  }

  testing::TemporaryDirectory directory;
  std::ostringstream out, err;
};

TEST_F(HistoryCommand, SavedCalculationsAreListedNewestFirst) {
  EXPECT_EQ(history("list"), 0);
  EXPECT_EQ(out.str(), "The history is empty.\n");
  EXPECT_EQ(solveAndSave({"1", "5", "6"}), 0);
  EXPECT_EQ(solveAndSave({"2", "7", "3"}), 0);
  // Failing input exits 1 and adds no entry.
  EXPECT_EQ(solveAndSave({"1", "", "3"}), 1) << "an input error saves nothing";
  // Saved under the device "other", so it does not appear in the local list.
  EXPECT_EQ(solveAndSave({"-1", "0", "4"}, "other"), 0);
  EXPECT_EQ(history("list"), 0);
  EXPECT_EQ(out.str(),
            "1. 2x² + 7x + 3    (a = 2, b = 7, c = 3)\n"
            "2. 1x² + 5x + 6    (a = 1, b = 5, c = 6)\n");
}

TEST_F(HistoryCommand, MoveRemoveAndClear) {
  for (const char* a : {"1", "2", "3"}) solveAndSave({a, "1", "1"});
  // After saving a = 1, 2 and 3, the list reads 3, 2, 1; moving entry 3 (a = 1) to position 1
  // gives 1, 3, 2.
  EXPECT_EQ(history("move", {3, 1}), 0);
  EXPECT_EQ(out.str(),
            "1. 1x² +x + 1    (a = 1, b = 1, c = 1)\n"
            "2. 3x² +x + 1    (a = 3, b = 1, c = 1)\n"
            "3. 2x² +x + 1    (a = 2, b = 1, c = 1)\n");
  EXPECT_EQ(history("remove", {2}), 0);
  EXPECT_EQ(out.str(),
            "1. 1x² +x + 1    (a = 1, b = 1, c = 1)\n"
            "2. 2x² +x + 1    (a = 2, b = 1, c = 1)\n");
  // A number past the end exits 1 and states the current count on the error stream.
  EXPECT_EQ(history("remove", {3}), 1);
  EXPECT_EQ(err.str(), "There is no entry 3; the history has 2 entries.\n");
  // A target position past the end fails in the same way.
  EXPECT_EQ(history("move", {1, 5}), 1);
  EXPECT_EQ(history("clear"), 0);
  EXPECT_EQ(out.str(), "Cleared 2 entries.\n");
  history("list");
  EXPECT_EQ(out.str(), "The history is empty.\n");
}

TEST_F(HistoryCommand, UnopenableStoreIsAnError) {
  std::filesystem::path file = directory.path() / "file";
  { std::ofstream(file) << "x"; }
  std::ostringstream output, errors;
  // A store below a regular file cannot be opened, so listing exits 1 with a message.
  EXPECT_EQ(runHistory({file / "below-a-file", "local", "list", {}}, output, errors), 1);
  EXPECT_NE(errors.str().find("Cannot open the history store"), std::string::npos);
}

}  // namespace
}  // namespace acm
