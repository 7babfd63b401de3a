/*
 * Checks UserDefaults and DefaultsDatabase against real SQLite files, in a fresh temporary
 * directory for each test. Typed getters must answer only for their own kind, each device's keys
 * must stay apart even with quotes and SQL wildcards in the names, damaged rows must read as
 * absent, and values must outlive the connection. Raw rows are written and queried through the
 * database handle to plant damage and to count rows. The later tests fork writers that are killed
 * mid-run or that race each other, then reopen the file to check that every acknowledged write
 * survived. defaultDataDirectory is checked against XDG_DATA_HOME and HOME.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/UserDefaults.hpp"

namespace acm {
namespace {

namespace fs = std::filesystem;
using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;

// Owns a unique directory for one test and removes it, with its contents, on destruction. Errors
// are reported through an error code rather than thrown. The name joins the process id, a
// per-process counter and a random number, so parallel processes and several fixtures in one
// process do not collide.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    static std::atomic<int> serial = 0;
    path_ = fs::temp_directory_path() /
            ("acm-defaults-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" +
             std::to_string(std::random_device()()));
    fs::create_directories(path_);
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class UserDefaultsTest : public ::testing::Test {
 protected:
  // Opens the database in this test's directory and fails the test with the returned message when
  // it cannot. The result can still be null, so callers that go on ASSERT on it.
  std::shared_ptr<DefaultsDatabase> openDatabase() {
    std::string error;
    auto database = DefaultsDatabase::open(directory_.path(), &error);
    EXPECT_TRUE(database) << error;
    return database;
  }

  // Runs a query through the raw connection and gives its first column.
  static std::string scalar(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string result;
    // Gives an empty string when preparing fails, when no row comes back or when the column is
    // NULL; only the first row is read.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      if (const auto* text = sqlite3_column_text(statement, 0)) result = reinterpret_cast<const char*>(text);
    }
    // sqlite3_finalize accepts a null statement, so this also runs after a failed prepare.
    sqlite3_finalize(statement);
    return result;
  }

  // Writes bytes straight into the user_defaults table, bypassing UserDefaults, as a blob or, with
  // asText, as text. Any row for the same device and key is replaced. Returns whether the insert
  // completed.
  static bool storeRawRow(sqlite3* db, const std::string& device, const std::string& key, const std::string& bytes, bool asText = false) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO user_defaults (device, key, value) VALUES (?1, ?2, ?3)", -1, &statement, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy each value at bind time.
    sqlite3_bind_text(statement, 1, device.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    if (asText) {
      sqlite3_bind_text(statement, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_blob(statement, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    const bool stored = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return stored;
  }

  // Created with each fixture, so every test starts from an empty directory.
  TemporaryDirectory directory_;
};

// A date with a microsecond fraction, which the date check below must read back exactly.
PropertyList::Date someDate() { return PropertyList::Date(std::chrono::seconds(1'700'000'000) + std::chrono::microseconds(250)); }

TEST_F(UserDefaultsTest, EachKindIsStoredReadByItsOwnGetterOnlyAndRemoved) {
  UserDefaults defaults(openDatabase(), "device-1");
  const PropertyList nested(Dictionary{{"steps", PropertyList(Array{PropertyList("a"), PropertyList(2)})}});
  const struct {
    const char* key;
    PropertyList value;
  } cases[] = {
      {"string", PropertyList("6x² + 11x + 3")}, {"integer", PropertyList(-42)},
      {"real", PropertyList(0.1)},                {"boolean", PropertyList(false)},
      {"date", PropertyList(someDate())},         {"array", PropertyList(Array{PropertyList(1), PropertyList(1.0)})},
      {"dictionary", nested},
  };
  for (const auto& [key, value] : cases) ASSERT_TRUE(defaults.set(key, value)) << key;
  for (const auto& [key, value] : cases) {
    EXPECT_EQ(defaults.object(key), value) << key;
    // The getter names match the case keys, so getter == key picks out the one getter expected to
    // answer for each key.
    const std::map<std::string, bool> answers{
        {"string", defaults.string(key).has_value()},   {"integer", defaults.integer(key).has_value()},
        {"real", defaults.real(key).has_value()},       {"boolean", defaults.boolean(key).has_value()},
        {"date", defaults.date(key).has_value()},       {"array", defaults.array(key).has_value()},
        {"dictionary", defaults.dictionary(key).has_value()},
    };
    for (const auto& [getter, answered] : answers) EXPECT_EQ(answered, getter == key) << key << " read as " << getter;
  }
  EXPECT_EQ(defaults.string("string"), "6x² + 11x + 3");
  EXPECT_EQ(defaults.integer("integer"), -42);
  EXPECT_EQ(defaults.boolean("boolean"), false);
  EXPECT_EQ(defaults.date("date"), someDate());
  EXPECT_EQ(defaults.dictionary("dictionary"), *nested.dictionary());

  // Setting an existing key replaces its value.
  ASSERT_TRUE(defaults.set("integer", PropertyList(7)));
  EXPECT_EQ(defaults.integer("integer"), 7);
  // remove reports success and the key then reads as absent; removing a key that was never set
  // also succeeds.
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(defaults.remove(key)) << key;
    EXPECT_FALSE(defaults.object(key)) << key;
  }
  EXPECT_TRUE(defaults.remove("never-set"));
}

TEST_F(UserDefaultsTest, AValueThatCannotBeEncodedLeavesTheOldOne) {
  UserDefaults defaults(openDatabase(), "device-1");
  ASSERT_TRUE(defaults.set("name", PropertyList("kept")));
  // A string containing a NUL cannot be encoded, so set fails and the stored "kept" stays.
  EXPECT_FALSE(defaults.set("name", PropertyList(std::string("cut\0short", 9))));
  EXPECT_EQ(defaults.string("name"), "kept");
}

TEST_F(UserDefaultsTest, DevicesNeverSeeEachOthersKeys) {
  auto database = openDatabase();
  // Device names and keys with quotes, SQL wildcards, an empty name, a statement fragment and
  // non-ASCII text. Each must match exactly, so device-1 never sees device-10 and d% never matches
  // d_.
  const std::string devices[] = {
      "device-1", "device-10", "", "d%", "d_", "it's", "\"quoted\"", "'; DROP TABLE user_defaults; --", "gerät ✓",
  };
  const std::string keys[] = {"theme", "%", "' OR '1'='1", "Calculations"};
  for (std::size_t d = 0; d < std::size(devices); ++d) {
    UserDefaults defaults(database, devices[d]);
    for (const auto& key : keys) ASSERT_TRUE(defaults.set(key, PropertyList(devices[d] + "/" + key))) << devices[d];
  }
  for (std::size_t d = 0; d < std::size(devices); ++d) {
    UserDefaults defaults(database, devices[d]);
    for (const auto& key : keys) EXPECT_EQ(defaults.string(key), devices[d] + "/" + key) << devices[d] << " " << key;
  }
  // Removing one device's key touches no other device.
  UserDefaults percent(database, "d%");
  ASSERT_TRUE(percent.remove("%"));
  EXPECT_FALSE(percent.object("%"));
  EXPECT_EQ(UserDefaults(database, "d_").string("%"), "d_/%");
  // 9 devices times 4 keys, minus the one removed, leaves 35 rows.
  EXPECT_EQ(scalar(database->handle(), "SELECT count(*) FROM user_defaults"),
            std::to_string(std::size(devices) * std::size(keys) - 1));
}

TEST_F(UserDefaultsTest, DamagedRowsReadAsAbsentAndSpareTheRest) {
  auto database = openDatabase();
  UserDefaults defaults(database, "device-1");
  const PropertyList good(Array{PropertyList("first"), PropertyList(2)});
  ASSERT_TRUE(defaults.set("good", good));
  const std::string valid = PropertyList(Dictionary{{"a", PropertyList(1)}}).toBinary();

  // The fixed seed makes the 64 noise bytes repeat across runs.
  std::mt19937 random(7);
  std::string noise(64, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Each row is stored under device-1 beside a good one: noise, a binary value missing its last 5
  // bytes, a bare header, no bytes, a text column, and XML where binary is expected.
  const struct {
    const char* key;
    std::string bytes;
    bool asText;
  } damaged[] = {
      {"noise", noise, false},
      {"truncated", valid.substr(0, valid.size() - 5), false},
      {"header only", "bplist00", false},
      {"empty", "", false},
      {"text instead of bytes", "hello", true},
      {"xml instead of binary", "<plist><integer>1</integer></plist>", false},
  };
  for (const auto& [key, bytes, asText] : damaged) ASSERT_TRUE(storeRawRow(database->handle(), "device-1", key, bytes, asText)) << key;
  // Each getter must give nothing for these rows rather than fail.
  for (const auto& [key, bytes, asText] : damaged) {
    EXPECT_FALSE(defaults.object(key)) << key;
    EXPECT_FALSE(defaults.integer(key)) << key;
    EXPECT_FALSE(defaults.dictionary(key)) << key;
  }
  EXPECT_EQ(defaults.object("good"), good);
  // A damaged row can be overwritten by an ordinary set.
  ASSERT_TRUE(defaults.set("noise", PropertyList(5)));
  EXPECT_EQ(defaults.integer("noise"), 5);
}

TEST_F(UserDefaultsTest, ValuesOutliveTheConnection) {
  const PropertyList history(Array{PropertyList(Dictionary{{"latex", PropertyList("(x+1)(x+2)")}})});
  {
    auto database = openDatabase();
    // The file is acmethod.sqlite3 in the given directory and uses the WAL journal mode.
    EXPECT_EQ(database->path(), directory_.path() / "acmethod.sqlite3");
    EXPECT_EQ(scalar(database->handle(), "PRAGMA journal_mode"), "wal");
    UserDefaults defaults(database, "device-1");
    ASSERT_TRUE(defaults.set("Calculations", history));
    ASSERT_TRUE(defaults.set("removed", PropertyList(1)));
    ASSERT_TRUE(defaults.remove("removed"));
  }
  // A new connection on the same file sees the value that was set and not the one removed.
  UserDefaults reopened(openDatabase(), "device-1");
  EXPECT_EQ(reopened.object("Calculations"), history);
  EXPECT_FALSE(reopened.object("removed"));
}

TEST_F(UserDefaultsTest, OpenCreatesMissingDirectories) {
  const fs::path nested = directory_.path() / "several" / "levels";
  std::string error;
  // Two missing directory levels must be created before the file.
  auto database = DefaultsDatabase::open(nested, &error);
  ASSERT_TRUE(database) << error;
  EXPECT_TRUE(fs::is_regular_file(nested / "acmethod.sqlite3"));
}

// A plain file where a directory is expected, a path below that file, and a text file under the
// database's name must all fail to open, with and without the error pointer, and the text file
// must be left as it was.
TEST_F(UserDefaultsTest, OpenFailsWithAMessageWhenTheLocationIsUnusable) {
  const std::string text = "These are notes, not a database. They must survive the attempt to open them.\n";
  const fs::path file = directory_.path() / "plain-file";
  std::ofstream(file) << text;
  const fs::path textDatabaseDirectory = directory_.path() / "text";
  fs::create_directories(textDatabaseDirectory);
  std::ofstream(textDatabaseDirectory / "acmethod.sqlite3") << text;

  const struct {
    const char* name;
    fs::path directory;
  } cases[] = {
      {"directory is a file", file},
      {"directory below a file", file / "data"},
      {"database file is text", textDatabaseDirectory},
  };
  for (const auto& [name, directory] : cases) {
    std::string error;
    EXPECT_FALSE(DefaultsDatabase::open(directory, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    // The call without an error pointer must fail the same way.
    EXPECT_FALSE(DefaultsDatabase::open(directory)) << name;
  }
  // The failed opens must not have overwritten or truncated the text file.
  std::ifstream stored(textDatabaseDirectory / "acmethod.sqlite3");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), text);
}

// Four threads share one database object, each under its own device, and each reads back every
// write straight after making it; at the end each device holds its last value, 24.
TEST_F(UserDefaultsTest, OneDatabaseServesSeveralThreads) {
  auto database = openDatabase();
  constexpr int kThreads = 4, kWrites = 25;
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      UserDefaults defaults(database, "device-" + std::to_string(t));
      for (int i = 0; i < kWrites; ++i) {
        if (!defaults.set("counter", PropertyList(i)) || defaults.integer("counter") != i) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(UserDefaults(database, "device-" + std::to_string(t)).integer("counter"), kWrites - 1);
}

// Sets an environment variable, or unsets it when given null, for one scope, and on destruction
// puts back the earlier value or unsets it if there was none.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copies the old value, since the pointer getenv returns may not survive a later setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An absolute XDG_DATA_HOME is used with acmethod appended. An empty, unset or relative one falls
// back to .local/share under HOME, and with no usable HOME the result is relative to the working
// directory.
TEST(DefaultDataDirectory, FollowsTheXdgRulesWithAFallback) {
  const struct {
    const char* dataHome;
    const char* home;
    fs::path expected;
  } cases[] = {
      {"/srv/data", "/home/ada", "/srv/data/acmethod"},
      {"", "/home/ada", "/home/ada/.local/share/acmethod"},
      {nullptr, "/home/ada", "/home/ada/.local/share/acmethod"},
      {"relative/data", "/home/ada", "/home/ada/.local/share/acmethod"},
      {nullptr, "", "./acmethod-data"},
      {nullptr, nullptr, "./acmethod-data"},
  };
  for (const auto& [dataHome, home, expected] : cases) {
    // Set for each case and restored at the end of the iteration, in the reverse order of setting.
    ScopedVariable dataHomeVariable("XDG_DATA_HOME", dataHome);
    ScopedVariable homeVariable("HOME", home);
    EXPECT_EQ(defaultDataDirectory(), expected) << (dataHome ? dataHome : "(unset)") << " " << (home ? home : "(unset)");
  }
}

// ---- Several processes ----------------------------------------------------
//
// The children open their own connections (a connection must not cross a
// fork) and leave through _exit, never back into the test runner.

std::string counterKey(std::int64_t counter, int keys) { return "counter-" + std::to_string(counter % keys); }

// Runs in a forked child: writes counters upward from first, spreading them round-robin over keys,
// and after each successful set writes the counter to the pipe so the parent knows which writes
// finished. Exit codes 2 to 4 mark failures; finishing all 1000000 writes exits 0, which the
// parent treats as a round where the kill came too late.
[[noreturn]] void runCountingWriter(const fs::path& directory, std::int64_t first, int keys, int acknowledgements) {
  auto database = DefaultsDatabase::open(directory);
  if (!database) ::_exit(2);
  UserDefaults defaults(database, "crash-device");
  for (std::int64_t counter = first; counter < first + 1'000'000; ++counter) {
    if (!defaults.set(counterKey(counter, keys), PropertyList(counter))) ::_exit(3);
    if (::write(acknowledgements, &counter, sizeof counter) != sizeof counter) ::_exit(4);
  }
  ::_exit(0);
}

// Each round forks a writer, kills it after 0 to 30 ms and reopens the file. Each key must hold
// its last acknowledged counter, or the counter that would come next if that write landed before
// the kill. Counters keep rising across rounds, and stored carries what each key held, so a round
// with no acknowledgements expects the earlier values.
TEST_F(UserDefaultsTest, AKilledWriterLosesAtMostTheWriteInProgress) {
  constexpr int kRounds = 25, kKeys = 4;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayMicroseconds(0, 30'000);
  std::array<std::optional<std::int64_t>, kKeys> stored{};
  std::int64_t next = 1;
  int roundsWithWrites = 0;

  for (int round = 0; round < kRounds; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes the read end and never returns from runCountingWriter.
    if (child == 0) {
      ::close(pipeEnds[0]);
      runCountingWriter(directory_.path(), next, kKeys, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A writer that exits on its own failed or finished before the kill, so the round would test
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);

    // Reads acknowledgements until end of file, which comes once the killed child's write end is
    // gone, since the parent closed its own copy.
    std::vector<std::int64_t> acknowledged;
    std::int64_t counter = 0;
    while (::read(pipeEnds[0], &counter, sizeof counter) == sizeof counter) acknowledged.push_back(counter);
    ::close(pipeEnds[0]);

    // Every acknowledged write must be there; the one after the last
    // acknowledgement may or may not be.
    std::array<std::optional<std::int64_t>, kKeys> expected = stored;
    // Counter n goes to key n % kKeys, so the last acknowledged counter for each key is the value
    // that key must hold.
    for (std::int64_t written : acknowledged) expected[written % kKeys] = written;
    // The one write that may have landed without an acknowledgement: after acknowledgements 5, 6
    // and 7 it is 8, which belongs to key 0 when kKeys is 4.
    const std::int64_t inFlight = acknowledged.empty() ? next : acknowledged.back() + 1;
    if (!acknowledged.empty()) ++roundsWithWrites;

    auto database = openDatabase();
    ASSERT_TRUE(database);
    // The kill must never leave the file damaged.
    EXPECT_EQ(scalar(database->handle(), "PRAGMA integrity_check"), "ok") << "round " << round;
    UserDefaults defaults(database, "crash-device");
    for (int key = 0; key < kKeys; ++key) {
      const std::string name = counterKey(key, kKeys);
      // A raw row and a decoded integer must appear together, so no half-written value survives.
      const auto raw = database->read("crash-device", name);
      const auto value = defaults.integer(name);
      EXPECT_EQ(raw.has_value(), value.has_value()) << "round " << round << ": " << name << " does not decode";
      const bool isLast = value == expected[key];
      // The in-flight counter is accepted only on the key it belongs to.
      const bool isInFlight = inFlight % kKeys == key && value == inFlight;
      EXPECT_TRUE(isLast || isInFlight) << "round " << round << ": " << name << " holds "
                                        << (value ? std::to_string(*value) : "nothing") << ", expected "
                                        << (expected[key] ? std::to_string(*expected[key]) : "nothing") << " or " << inFlight;
      // What the key holds now, in-flight write included, becomes the next round's baseline.
      stored[key] = value;
    }
    // The next writer starts past the in-flight counter, so no counter is written twice.
    next = inFlight + 1;
  }
  // The delays must let most writers get some writes done, or the test
  // proves nothing.
  EXPECT_GT(roundsWithWrites, kRounds / 2);
}

// Two forked writers under different devices wait on a pipe and start together when the parent
// closes both ends. Each writes 200 values over 10 keys; every write must succeed and each key
// must end with the last value written to it.
TEST_F(UserDefaultsTest, TwoProcessesWriteAtTheSameTimeWithoutLosingAWrite) {
  constexpr int kWrites = 200, kKeys = 10;
  const char* devices[] = {"device-a", "device-b"};
  int startGate[2];
  ASSERT_EQ(::pipe(startGate), 0);
  std::vector<pid_t> children;
  for (const char* device : devices) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(startGate[1]);
      char ignored;
      // Both start when the parent closes the gate, and race to create the
      // database as well.
      if (::read(startGate[0], &ignored, 1) != 0) ::_exit(5);
      auto database = DefaultsDatabase::open(directory_.path());
      if (!database) ::_exit(2);
      UserDefaults defaults(database, device);
      for (int i = 0; i < kWrites; ++i) {
        if (!defaults.set("key-" + std::to_string(i % kKeys), PropertyList(i))) ::_exit(3);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(startGate[0]);
  ::close(startGate[1]);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit code 2: the database did not open; 3: a write was refused.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer ended with exit code " << WEXITSTATUS(status);
  }

  auto database = openDatabase();
  ASSERT_TRUE(database);
  for (const char* device : devices) {
    UserDefaults defaults(database, device);
    for (int key = 0; key < kKeys; ++key) {
      // Key k last receives i = 190 + k, the final i below 200 with i % 10 == k.
      EXPECT_EQ(defaults.integer("key-" + std::to_string(key)), kWrites - kKeys + key) << device << " key " << key;
    }
  }
  // Two devices times ten keys gives 20 rows.
  EXPECT_EQ(scalar(database->handle(), "SELECT count(*) FROM user_defaults"), std::to_string(2 * kKeys));
}

}  // namespace
}  // namespace acm
