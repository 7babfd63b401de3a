/*
 * Tests the events command, which reads an EventLog store from a data directory and prints its
 * events newest first. Output is an aligned table, or one JSON object per line when json is set.
 * The fixture writes a sample log with a controllable clock and runs runEvents against a temporary
 * directory, capturing both output streams, which each call clears. The cases cover an empty log,
 * the limit and device filters, the JSON field order, escaping of control characters read from the
 * store, and a store that cannot be opened.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/EventsCommand.hpp"
#include "platform/EventLog.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class EventsCommand : public ::testing::Test {
 protected:
  // Logs the events oldest first, 0 ms, 1500 ms and 2250 ms after noon.
  void logSample() {
    // A fixed instant keeps the timestamps in the expected output stable.
    const std::chrono::system_clock::time_point noon = std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + 12h;
    auto clock = noon;
    // The clock option returns the local clock variable by reference, so each assignment below
    // sets the time of the next logged event.
    auto log = EventLog::open(directory.path(), nullptr, {.clock = [&] { return clock; }});
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->logEvent("local", "tapped_menu_button", nullptr));
    clock = noon + 1500ms;
    // A device name with a non-ASCII letter checks that the table pads columns by characters
    // rather than bytes.
    ASSERT_TRUE(log->logEvent("gerät-7", "Tapped App Link", {{"noluApp", "Factor"}, {"has_app", true}}));
    clock = noon + 2250ms;
    ASSERT_TRUE(log->logEvent("local", "nolu_got_error", {{"error_case", "inputTooLarge"}}));
  }

  int events(EventsOptions options) {
    // Both streams are reset so each call's output stands alone.
    out.str("");
    err.str("");
    // Always points at the fixture's directory, overriding whatever the case passed.
    options.dataDirectory = directory.path();
    return runEvents(options, out, err);
  }

  testing::TemporaryDirectory directory;
  std::ostringstream out, err;
};

TEST_F(EventsCommand, AnEmptyLogSaysSoToAPersonAndNothingToAProgram) {
  // With an empty log, text mode prints a line for a person while JSON mode prints nothing; both
  // exit 0.
  EXPECT_EQ(events({}), 0);
  EXPECT_EQ(out.str(), "No events.\n");
  EXPECT_EQ(events({.json = true}), 0);
  EXPECT_EQ(out.str(), "");
}

TEST_F(EventsCommand, ATableShowsTheNewestEventsFirstInAlignedColumns) {
  logSample();
  EXPECT_EQ(events({}), 0);
  // "gerät-7" is seven characters wide though eight bytes long.
  EXPECT_EQ(out.str(),
            "TIME                      DEVICE   NAME                PARAMETERS\n"
            "2024-05-01T12:00:02.250Z  local    nolu_got_error      {\"error_case\":\"inputTooLarge\"}\n"
            "2024-05-01T12:00:01.500Z  gerät-7  Tapped App Link     {\"has_app\":true,\"noluApp\":\"Factor\"}\n"
            "2024-05-01T12:00:00.000Z  local    tapped_menu_button  {}\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(EventsCommand, LimitAndDeviceChooseTheEvents) {
  logSample();
  const struct {
    EventsOptions options;
    std::vector<std::string> names;
  } cases[] = {
      {{.limit = 2}, {"nolu_got_error", "Tapped App Link"}},
      {{.device = "local"}, {"nolu_got_error", "tapped_menu_button"}},
      {{.device = "local", .limit = 1}, {"nolu_got_error"}},
      {{.device = "gerät-7"}, {"Tapped App Link"}},
  };
  // Each case is rerun in JSON mode so the names can be read back line by line: limit 2 keeps the
  // two newest events, and device "local" with limit 1 keeps only the newest local one.
  for (const auto& [options, names] : cases) {
    auto asJson = options;
    asJson.json = true;
    ASSERT_EQ(events(asJson), 0);
    std::vector<std::string> shown;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) shown.push_back(json::parse(line).at("name").get<std::string>());
    // The message names the device, or "all devices" when none is set, plus the limit, so a
    // failing case can be told apart.
    EXPECT_EQ(shown, names) << options.device.value_or("all devices") << ", " << options.limit;
  }
  // An unknown device gives the empty-log text, not an error.
  EXPECT_EQ(events({.device = "nobody"}), 0);
  EXPECT_EQ(out.str(), "No events.\n");
}

TEST_F(EventsCommand, JsonLinesCarryEveryFieldInAFixedOrder) {
  logSample();
  EXPECT_EQ(events({.limit = 2, .json = true}), 0);
  std::istringstream lines(out.str());
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  // The text before ",\"loggedAt\"" must be exactly {"id":3, which proves that id is written
  // first; parsing alone would not show key order.
  EXPECT_EQ(line.substr(0, line.find(",\"loggedAt\"")), "{\"id\":3");
  EXPECT_EQ(json::parse(line),
            json({{"id", 3},
                  {"loggedAt", "2024-05-01T12:00:02.250Z"},
                  {"device", "local"},
                  {"name", "nolu_got_error"},
                  {"parameters", {{"error_case", "inputTooLarge"}}}}));
  ASSERT_TRUE(std::getline(lines, line));
  // Parameters are compared as JSON values here, so their key order is not checked; the table test
  // shows them sorted.
  EXPECT_EQ(json::parse(line).at("parameters"), json({{"noluApp", "Factor"}, {"has_app", true}}));
  EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(EventsCommand, ControlCharactersFromTheStoreAreShownNotSentToTheTerminal) {
  {
    // The scoped block destroys the log object before the command opens the same store.
    auto log = EventLog::open(directory.path());
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->logEvent("red\x1b[31m\r\x7f\xc2\x9b" "2J", "tapped_clear", {{"text", "bell\a"}}));
  }
  EXPECT_EQ(events({}), 0);
  // The expected text shows every control byte in the device written as a visible escape, with the
  // ordinary characters around it kept.
  EXPECT_NE(out.str().find("red\\x1b[31m\\x0d\\x7f\\u009b2J"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("{\"text\":\"bell\\u0007\"}"), std::string::npos) << out.str();
  // No raw control byte may remain anywhere, including the two-byte sequence checked on the next
  // line.
  for (char control : {'\x1b', '\r', '\x7f', '\a'}) EXPECT_EQ(out.str().find(control), std::string::npos) << int(control);
  EXPECT_EQ(out.str().find("\xc2\x9b"), std::string::npos);
}

TEST_F(EventsCommand, AStoreThatCannotBeOpenedIsAnError) {
  // A regular file as the parent makes the data directory impossible to open.
  const auto file = directory.path() / "file";
  std::ofstream(file) << "x";
  std::ostringstream output, errors;
  // Failure means exit 1, a message on the error stream and nothing on output.
  EXPECT_EQ(runEvents({.dataDirectory = file / "below-a-file"}, output, errors), 1);
  EXPECT_NE(errors.str().find("Cannot open the event log"), std::string::npos) << errors.str();
  EXPECT_EQ(output.str(), "");
}

}  // namespace
}  // namespace acm
