/*
 * Tests EventLog, the SQLite-backed analytics store that lives in the same database file as the
 * user defaults. The fixture opens logs in a temporary directory with optional settings (an
 * injected clock, maxEvents, trimEvery), and scalar runs one query straight on a log's handle. The
 * tests cover newest-first reads with device filtering and timestamp formatting, and validation of
 * event names and parameter types. They also cover outside text stored as data, invalid UTF-8
 * replacement, rows damaged outside the log, trimming to a bound, sharing the file and its
 * settings with DefaultsDatabase, concurrent writers, open failures, and the Analytics wrapper.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/EventLog.hpp"
#include "platform/UserDefaults.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// 2024-02-29T23:59:59.007Z: a leap day, and milliseconds that need padding.
const std::chrono::system_clock::time_point kLeapDay = std::chrono::sys_days(std::chrono::year(2024) / 2 / 29) + 23h + 59min + 59s + 7ms;

class EventLogTest : public ::testing::Test {
 protected:
  // Returns a null log on failure, after reporting the error text through gtest.
  std::shared_ptr<EventLog> open(EventLogSettings settings = {}) {
    std::string error;
    auto log = EventLog::open(directory.path(), &error, std::move(settings));
    EXPECT_TRUE(log) << error;
    return log;
  }

  // Gives the first column of the first row as text. The result is empty when preparing fails,
  // there are no rows, or the value is NULL; sqlite3_finalize on a null statement does nothing.
  static std::string scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      if (const auto* text = sqlite3_column_text(statement, 0)) result = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(statement);
    return result;
  }

  static std::vector<std::string> names(const std::vector<LoggedEvent>& events) {
    std::vector<std::string> result;
    for (const auto& event : events) result.push_back(event.name);
    return result;
  }

  testing::TemporaryDirectory directory;
};

TEST_F(EventLogTest, EventsComeBackNewestFirstWithTheirDeviceParametersAndTime) {
  auto clock = kLeapDay;
  // The clock lambda captures the local by reference, so advancing clock changes the time of later
  // events.
  auto log = open({.clock = [&] { return clock; }});
  const json steps = {{"solutionSteps", json::array({{{"title", "Find a·c"}, {"latexString", "6 \\cdot 1"}}})},
                      {"solutionStepsCount", 1},
                      {"rating", 4.5},
                      {"has_app", false}};
  ASSERT_TRUE(log->logEvent("device-a", "nolu_calculate", steps));
  // Adding 1001 ms to 23:59:59.007 crosses midnight at the end of the leap day, so the next
  // timestamp rolls into the following month with milliseconds 008.
  clock += 1001ms;
  ASSERT_TRUE(log->logEvent("device-b", "tapped_menu_button", nullptr));
  ASSERT_TRUE(log->logEvent("device-a", "Tapped App Link", {{"noluApp", ""}}));

  const auto all = log->recent(10);
  ASSERT_EQ(names(all), (std::vector<std::string>{"Tapped App Link", "tapped_menu_button", "nolu_calculate"}));
  // The last two events share one clock value, yet they come back in reverse logging order with
  // falling ids.
  EXPECT_GT(all[0].id, all[1].id);
  EXPECT_EQ(all[2].device, "device-a");
  EXPECT_EQ(all[2].parameters, steps);
  EXPECT_EQ(all[2].loggedAt, "2024-02-29T23:59:59.007Z");
  EXPECT_EQ(all[1].parameters, json::object()) << "no parameters are stored as an empty object";
  EXPECT_EQ(all[1].loggedAt, "2024-03-01T00:00:00.008Z");

  EXPECT_EQ(names(log->recent(2)), (std::vector<std::string>{"Tapped App Link", "tapped_menu_button"}));
  EXPECT_EQ(names(log->recent(10, "device-a")), (std::vector<std::string>{"Tapped App Link", "nolu_calculate"}));
  EXPECT_TRUE(log->recent(10, "device-c").empty());
  // A limit of zero returns nothing.
  EXPECT_TRUE(log->recent(0).empty());
}

// Accepted names are 1 to 40 characters of ASCII letters, digits, underscores and inner spaces.
// The cases reject emptiness, 41 characters, outer spaces, dashes, dots, non-ASCII text, tabs and
// an embedded NUL, which the length-8 constructor keeps in the string.
TEST_F(EventLogTest, NamesAndParametersOutsideTheLimitsAreRefusedAndNotStored) {
  auto log = open();
  const struct {
    std::string name;
    bool accepted;
  } names[] = {
      {"a", true},
      {std::string(40, 'x'), true},
      {"Tapped Rating in Menu", true},
      {"Mixed_Case_09", true},
      {"", false},
      {std::string(41, 'x'), false},
      {" leading_space", false},
      {"trailing_space ", false},
      {"dash-ed", false},
      {"dot.ted", false},
      {"gerät", false},
      {"tab\tbed", false},
      {std::string("nul\0byte", 8), false},
  };
  for (const auto& [name, accepted] : names) {
    EXPECT_EQ(EventLog::isValidEventName(name), accepted) << name;
    EXPECT_EQ(log->logEvent("device", name, json::object()), accepted) << name;
  }
  // Parameters must be an object or null, as nullptr was accepted above; arrays, strings, numbers
  // and booleans are refused.
  for (const json& parameters : {json::array({1, 2}), json("text"), json(3), json(true)}) {
    EXPECT_FALSE(log->logEvent("device", "valid_name", parameters)) << parameters;
  }
  // The multiset comparison shows that each accepted name was stored once and that refused calls
  // left no rows.
  std::multiset<std::string> stored;
  for (const auto& event : log->recent(100)) stored.insert(event.name);
  std::multiset<std::string> expected;
  for (const auto& [name, accepted] : names) {
    if (accepted) expected.insert(name);
  }
  EXPECT_EQ(stored, expected);
}

TEST_F(EventLogTest, OutsideTextIsStoredAsDataNeverAsSql) {
  auto log = open();
  // The devices hold SQL quotes, LIKE wildcards, an empty string and non-ASCII text. Each filter
  // returns exactly its own single event, so the device match is exact and not a pattern.
  const std::string devices[] = {"'; DROP TABLE analytics_events; --", "d%", "d_", "", "gerät ✓"};
  const json hostile = {{"latex_string", "x' OR '1'='1"}, {"calc_parameters", {{"a", "\"quoted\""}, {"b", "\\"}}}};
  for (const auto& device : devices) ASSERT_TRUE(log->logEvent(device, "tapped_history_item", hostile)) << device;
  for (const auto& device : devices) {
    const auto events = log->recent(10, device);
    ASSERT_EQ(events.size(), 1u) << device;
    EXPECT_EQ(events[0].device, device);
    EXPECT_EQ(events[0].parameters, hostile);
  }
}

TEST_F(EventLogTest, InvalidUtf8InParametersIsReplacedInsteadOfLosingTheEvent) {
  auto log = open();
  ASSERT_TRUE(log->logEvent("device", "nolu_got_error", {{"error_case", "bad \xff byte"}}));
  // The invalid byte comes back as the three-byte replacement sequence, and the event is kept.
  EXPECT_EQ(log->recent(1).at(0).parameters, json({{"error_case", "bad \xef\xbf\xbd byte"}}));
}

TEST_F(EventLogTest, DamagedParameterTextsReadAsEmptyObjects) {
  auto log = open();
  // The rows go in directly, bypassing logEvent: text that is not JSON, a JSON array and a blob.
  // Each must read back as an empty object.
  ASSERT_EQ(sqlite3_exec(log->handle(),
                         "INSERT INTO analytics_events (device, name, parameters, logged_at) VALUES"
                         " ('d', 'not_json', 'not json', 't'), ('d', 'an_array', '[1]', 't'), ('d', 'a_blob', x'00ff', 't')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto events = log->recent(10);
  ASSERT_EQ(events.size(), 3u);
  for (const auto& event : events) EXPECT_EQ(event.parameters, json::object()) << event.name;
}

TEST_F(EventLogTest, TheOldestEventsGoWhenTheTableOutgrowsItsBound) {
  {
    // Between trims the table may hold up to maxEvents + trimEvery - 1 rows, which is 7 here.
    auto log = open({.maxEvents = 5, .trimEvery = 3});
    for (int i = 0; i < 11; ++i) {
      ASSERT_TRUE(log->logEvent("device", "event_" + std::to_string(i), nullptr));
      EXPECT_LE(std::stoi(scalar(log->handle(), "SELECT count(*) FROM analytics_events")), 5 + 3 - 1) << "after event " << i;
    }
    // Trimmed after the ninth event to 4…8; 9 and 10 came since.
    EXPECT_EQ(names(log->recent(100)),
              (std::vector<std::string>{"event_10", "event_9", "event_8", "event_7", "event_6", "event_5", "event_4"}));
  }
  // Opening restores the bound too, for processes that log only a few events.
  auto reopened = open({.maxEvents = 5});
  // Reopening with maxEvents 5 trims the seven stored rows to the newest five.
  EXPECT_EQ(names(reopened->recent(100)), (std::vector<std::string>{"event_10", "event_9", "event_8", "event_7", "event_6"}));
}

TEST_F(EventLogTest, SharesTheAppDatabaseFileWithTheUserDefaults) {
  // The defaults row is written first, so the log opens a file that already exists.
  auto defaults = DefaultsDatabase::open(directory.path());
  ASSERT_TRUE(defaults);
  ASSERT_TRUE(defaults->write("device", "key", "value"));
  auto log = open();
  EXPECT_EQ(scalar(log->handle(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(scalar(log->handle(), "PRAGMA synchronous"), "1") << "NORMAL";
  EXPECT_EQ(scalar(log->handle(), "SELECT count(*) FROM user_defaults"), "1");
  EXPECT_EQ(scalar(log->handle(),
                   "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'analytics_events'"
                   " AND sql LIKE '%(device, id)%'"),
            "1");
  // Writes through the two connections interleave, and the event survives closing and reopening
  // the log.
  ASSERT_TRUE(log->logEvent("device", "tapped_clear", nullptr));
  ASSERT_TRUE(defaults->write("device", "key", "changed"));
  log.reset();
  EXPECT_EQ(names(open()->recent(10)), std::vector<std::string>{"tapped_clear"});
}

// Four threads share two connections and log 200 events with no losses. The ids are distinct, each
// device has 50 events, and each device's newest event carries i = 49.
TEST_F(EventLogTest, ThreadsAndConnectionsLoggingAtOnceLoseNothing) {
  auto first = open();
  auto second = open();
  constexpr int kThreads = 4, kEventsEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Odd threads use first and even threads use second, so both connections write at once.
      auto& log = t % 2 ? *first : *second;
      for (int i = 0; i < kEventsEach; ++i) EXPECT_TRUE(log.logEvent("device-" + std::to_string(t), "tapped_clear", {{"i", i}}));
    });
  }
  for (auto& thread : threads) thread.join();
  const auto events = first->recent(1000);
  ASSERT_EQ(events.size(), std::size_t{kThreads * kEventsEach});
  std::set<std::int64_t> ids;
  for (const auto& event : events) ids.insert(event.id);
  EXPECT_EQ(ids.size(), events.size());
  for (int t = 0; t < kThreads; ++t) {
    const auto own = first->recent(1000, "device-" + std::to_string(t));
    ASSERT_EQ(own.size(), std::size_t{kEventsEach});
    EXPECT_EQ(own.front().parameters.at("i"), kEventsEach - 1) << "a thread's events keep their order";
  }
}

TEST_F(EventLogTest, AnUnusableDataDirectoryIsAnErrorWithAMessage) {
  const auto file = directory.path() / "file";
  std::ofstream(file) << "x";
  std::string error;
  // A path below a regular file cannot be created, and the error names that path.
  EXPECT_FALSE(EventLog::open(file / "below-a-file", &error));
  EXPECT_NE(error.find("below-a-file"), std::string::npos) << error;

  // A file that is not a database.
  std::ofstream(directory.path() / "acmethod.sqlite3") << std::string(4096, 'x');
  error.clear();
  // A database-named file filled with 4096 bytes of 'x' is not a database, so open fails with a
  // message.
  EXPECT_FALSE(EventLog::open(directory.path(), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(EventLogTest, AnalyticsLogsUnderItsOwnDeviceAndDropsEventsWithoutALog) {
  auto log = open();
  // Analytics attaches its device to every event. Omitted parameters are stored as an empty
  // object, and an invalid name returns false.
  Analytics analytics(log, "device-a");
  EXPECT_TRUE(analytics.logEvent("tapped_menu_history"));
  EXPECT_TRUE(analytics.logEvent("tapped_history_clear", {{"calc_count", 3}}));
  EXPECT_FALSE(analytics.logEvent("not valid!"));
  const auto events = log->recent(10, "device-a");
  ASSERT_EQ(names(events), (std::vector<std::string>{"tapped_history_clear", "tapped_menu_history"}));
  EXPECT_EQ(events[0].parameters, json({{"calc_count", 3}}));
  EXPECT_EQ(events[1].parameters, json::object());

  // Without a log, every event is dropped and false is returned.
  EXPECT_FALSE(Analytics(nullptr, "device-a").logEvent("tapped_menu_history"));
}

}  // namespace
}  // namespace acm
